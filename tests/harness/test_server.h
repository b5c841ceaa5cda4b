#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "server/server.h"
#include "support/temp_dir.h"

namespace jxhist::test {

// "127.0.0.1:port", as the computer part of a name.
std::u16string LoopbackComputer(std::uint16_t port);

// The real server on a free loopback port, with a data folder of its own.
class TestServer {
 public:
  // A database that nobody uses stays open for `keep_unused`.
  explicit TestServer(std::chrono::milliseconds keep_unused = keldrin::ServerOptions().keep_unused)
      : keep_unused_(keep_unused) {
    Start();
  }

  std::uint16_t port() const { return port_; }
  std::u16string computer() const { return LoopbackComputer(port_); }
  const std::filesystem::path& data_dir() const { return data_.path(); }

  void Stop();
  // Serves the same data on the same port again.
  void Start();

 private:
  const std::chrono::milliseconds keep_unused_;
  TempDir data_;
  std::uint16_t port_ = 0;
  std::optional<keldrin::Server> server_;
};

}  // namespace jxhist::test
