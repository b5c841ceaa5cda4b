#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "harness/test_server.h"

namespace jxhist::test {

// keldrind as a child process on a free loopback port, in a process group of its own, so that only
// this object signals it. It never outlives this object, nor this process, however that ends. One
// thread uses it at a time.
class ServerProcess {
 public:
  // Returns when the server is listening, and throws if it does not come up.
  explicit ServerProcess(std::filesystem::path data_dir);
  ~ServerProcess();

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }
  std::u16string computer() const { return LoopbackComputer(port_); }
  pid_t pid() const { return pid_; }

  void Signal(int signal) const;
  // The wait status if the server has ended, which leaves it to Stop to collect.
  std::optional<int> EndStatus() const;
  // Sends the running server `signal`, waits for its end and returns the wait status.
  int Stop(int signal);
  // Serves the same data on the same port again.
  void Start();

 private:
  bool TryStart();

  const std::filesystem::path data_dir_;
  std::uint16_t port_ = 0;
  // Zero while the server is stopped.
  pid_t pid_ = 0;
  // The system kills the child when the thread that forked it ends, so it has one of its own.
  std::thread parent_;
};

// How a keldrind that is not meant to serve ended.
struct KeldrindEnd {
  // The wait status, or -1 if it had to be killed.
  int status = -1;
  // What it printed on its standard output and error.
  std::string output;
};

// Runs keldrind on `data_dir` and a free port, and waits up to `limit` for it to end by itself.
KeldrindEnd RunKeldrind(const std::filesystem::path& data_dir, std::chrono::milliseconds limit);

}  // namespace jxhist::test
