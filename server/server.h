#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace keldrin {

struct ServerOptions {
  // Holds one file for each database. It is created if it is missing.
  std::filesystem::path data_dir;
  // The protocol has no log-in, so only this machine is served unless another address is given.
  std::string host = "127.0.0.1";
  // Zero picks a free port.
  std::uint16_t port = 0;
  // How long a database stays open once nobody uses it, so that a user who comes back soon does
  // not wait for it to close and open again.
  std::chrono::milliseconds keep_unused{5'000};
};

// A Keldrin server, which serves on threads of its own from construction to destruction. The
// constructor throws if the folder or the address cannot be had, and at once if another server
// has the folder.
class Server {
 public:
  explicit Server(const ServerOptions& options);
  ~Server();

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const;

 private:
  class Service;
  std::unique_ptr<Service> service_;
};

}  // namespace keldrin
