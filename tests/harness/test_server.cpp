#include "harness/test_server.h"

#include "values/text.h"

namespace jxhist::test {

std::u16string LoopbackComputer(std::uint16_t port) {
  return FromUtf8("127.0.0.1:" + std::to_string(port));
}

void TestServer::Stop() { server_.reset(); }

void TestServer::Start() {
  server_.emplace(
      keldrin::ServerOptions{.data_dir = data_dir(), .port = port_, .keep_unused = keep_unused_});
  // Other threads read the port while the server restarts.
  if (port_ == 0) port_ = server_->port();
}

}  // namespace jxhist::test
