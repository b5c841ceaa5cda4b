/*
 * Times a request and its reply over a loopback TCP connection inside one process. The calling
 * thread writes a request and waits, a second thread answers it, and a third reads the reply and
 * wakes the caller through a counter. Only one request is under way at a time, and the three loops
 * run for the same number of samples, so they end together.
 */
#include "round_trip.h"

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "measure.h"

namespace bench {
namespace {

using asio::ip::tcp;

using Request = std::array<char, 24>;
using Reply = std::array<char, kPageBytes>;

void Serve(tcp::socket& socket, std::size_t samples) {
  Request request{};
  const Reply reply{};
  for (std::size_t i = 0; i < samples; ++i) {
    asio::read(socket, asio::buffer(request));
    asio::write(socket, asio::buffer(reply));
  }
}

class Asker {
 public:
  explicit Asker(tcp::socket& socket) : socket_(socket) {}

  void Receive(std::size_t samples) {
    Reply reply{};
    for (std::size_t i = 0; i < samples; ++i) {
      asio::read(socket_, asio::buffer(reply));
      {
        const std::lock_guard lock(mutex_);
        ++replies_;
      }
      replied_.notify_one();
    }
  }

  void Ask(std::size_t samples) {
    const Request request{};
    for (std::size_t asked = 1; asked <= samples; ++asked) {
      asio::write(socket_, asio::buffer(request));
      std::unique_lock lock(mutex_);
      // The count keeps a reply that arrives before this wait begins. Equality is enough, since no
      // further reply can come until the next request.
      replied_.wait(lock, [&] { return replies_ == asked; });
    }
  }

 private:
  tcp::socket& socket_;
  std::mutex mutex_;
  std::condition_variable replied_;
  std::size_t replies_ = 0;
};

}  // namespace

double RoundTripMicroseconds(std::size_t samples) {
  asio::io_context context;
  // Port 0 lets the system pick a free port, which local_endpoint then gives.
  tcp::acceptor acceptor(context, {asio::ip::address_v4::loopback(), 0});
  tcp::socket client(context);
  client.connect(acceptor.local_endpoint());
  tcp::socket server = acceptor.accept();
  client.set_option(tcp::no_delay(true));
  server.set_option(tcp::no_delay(true));

  Asker asker(client);
  // Both threads are joined before the asker and the sockets, declared earlier, are destroyed.
  const std::jthread serving([&] { Serve(server, samples); });
  const std::jthread receiving([&] { asker.Receive(samples); });
  return MicrosecondsEach(samples, SecondsOf([&] { asker.Ask(samples); }));
}

}  // namespace bench
