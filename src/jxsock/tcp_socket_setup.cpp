#include <sys/socket.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "jxsock/tcp_socket.h"
#include "values/boundary.h"

namespace jxhist::jxsock {
namespace {

using asio::ip::tcp;
using Deadline = std::chrono::steady_clock::time_point;
using Endpoints = std::vector<tcp::endpoint>;

// Never empty: throws std::system_error for a host that is not known.
Endpoints Resolve(const Address& address) {
  asio::io_context context;
  const auto found = tcp::resolver(context).resolve(address.host, std::to_string(address.port),
                                                    tcp::resolver::numeric_service);
  return {found.begin(), found.end()};
}

// A look-up cannot be interrupted, so it runs on a thread that is left behind if it takes too long.
Endpoints ResolveUntil(const Address& address, Deadline deadline, const std::stop_token& stop) {
  std::error_code not_numeric;
  const auto numeric = asio::ip::make_address(address.host, not_numeric);
  if (!not_numeric) return {tcp::endpoint(numeric, address.port)};

  struct LookUp {
    std::mutex mutex;
    std::condition_variable_any finished;
    std::optional<Endpoints> found;
  };
  const auto look_up = std::make_shared<LookUp>();
  std::thread thread([look_up, address] {
    Endpoints found;
    IgnoreExceptions([&] { found = Resolve(address); });
    const std::scoped_lock lock(look_up->mutex);
    look_up->found = std::move(found);
    look_up->finished.notify_all();
  });

  std::unique_lock lock(look_up->mutex);
  if (!look_up->finished.wait_until(lock, stop, deadline,
                                    [&] { return look_up->found.has_value(); })) {
    thread.detach();
    return {};
  }
  thread.join();
  return std::move(*look_up->found);
}

// Asio's own open would leave the descriptor to child processes.
template <typename Socket>
std::error_code Open(Socket& socket, const tcp& protocol) {
  const int descriptor = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (descriptor < 0) return {errno, std::system_category()};
  std::error_code error;
  if (socket.assign(protocol, descriptor, error)) close(descriptor);
  return error;
}

std::optional<int> ConnectTo(const tcp::endpoint& endpoint, Deadline deadline,
                             const std::stop_token& stop) {
  asio::io_context context;
  tcp::socket socket(context);
  if (Open(socket, endpoint.protocol())) return std::nullopt;

  bool connected = false;
  socket.async_connect(endpoint, [&](const std::error_code& error) { connected = !error; });
  const std::stop_callback interrupt(stop, [&] { context.stop(); });
  context.run_until(deadline);
  if (!connected) return std::nullopt;
  socket.native_non_blocking(false);
  return socket.release();
}

}  // namespace

std::optional<TcpSocket> TcpSocket::Connect(const Address& address, std::chrono::milliseconds limit,
                                            const std::stop_token& stop) {
  const Deadline deadline = Deadline::clock::now() + limit;
  const Endpoints endpoints = ResolveUntil(address, deadline, stop);
  // The addresses share the time, so that one that never answers does not hide the others.
  auto untried = std::ssize(endpoints);
  for (const tcp::endpoint& endpoint : endpoints) {
    const Deadline now = Deadline::clock::now();
    const auto descriptor = ConnectTo(endpoint, now + (deadline - now) / untried--, stop);
    if (descriptor) return TcpSocket(*descriptor);
  }
  return std::nullopt;
}

TcpSocket TcpSocket::Listen(Address& address) {
  const tcp::endpoint endpoint = Resolve(address).front();
  asio::io_context context;
  tcp::acceptor acceptor(context);
  if (const auto error = Open(acceptor, endpoint.protocol())) throw std::system_error(error);
  acceptor.set_option(tcp::acceptor::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen();
  address.port = acceptor.local_endpoint().port();
  return TcpSocket(acceptor.release());
}

}  // namespace jxhist::jxsock
