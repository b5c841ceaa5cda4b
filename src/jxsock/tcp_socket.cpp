#include "jxsock/tcp_socket.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace jxhist::jxsock {
namespace {

iovec Piece(ByteSpan bytes) { return {const_cast<std::uint8_t*>(bytes.data()), bytes.size()}; }

std::size_t QueueSize(int descriptor, unsigned long queue) {
  int size = 0;
  return ioctl(descriptor, queue, &size) == 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace

// Each write leaves at once: what belongs together is written together.
TcpSocket::TcpSocket(int descriptor) : descriptor_(descriptor) {
  const int on = 1;
  setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

TcpSocket::~TcpSocket() {
  if (descriptor_ != kNone) close(descriptor_);
}

std::optional<TcpSocket> TcpSocket::Accept() const {
  const int accepted = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
  if (accepted < 0) return std::nullopt;
  return TcpSocket(accepted);
}

std::size_t TcpSocket::Read(std::span<std::uint8_t> buffer) const {
  const ssize_t count = TEMP_FAILURE_RETRY(recv(descriptor_, buffer.data(), buffer.size(), 0));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::optional<std::size_t> TcpSocket::Write(std::span<const ByteSpan> pieces) const {
  std::array<iovec, kMaxPieces> vector{};
  if (pieces.size() > vector.size()) return std::nullopt;
  std::ranges::transform(pieces, vector.begin(), Piece);
  msghdr message{};
  message.msg_iov = vector.data();
  message.msg_iovlen = pieces.size();
  const ssize_t count = sendmsg(descriptor_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (count >= 0) return static_cast<std::size_t>(count);
  if (errno == EAGAIN || errno == EINTR) return 0;
  return std::nullopt;
}

void TcpSocket::WaitUntilWritable(std::chrono::milliseconds limit) const {
  pollfd wanted{.fd = descriptor_, .events = POLLOUT, .revents = 0};
  poll(&wanted, 1, static_cast<int>(limit.count()));
}

std::size_t TcpSocket::Unread() const { return QueueSize(descriptor_, SIOCINQ); }

std::size_t TcpSocket::Unsent() const { return QueueSize(descriptor_, SIOCOUTQNSD); }

void TcpSocket::Shutdown() const { shutdown(descriptor_, SHUT_RDWR); }

}  // namespace jxhist::jxsock
