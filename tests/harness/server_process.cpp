#include "harness/server_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "harness/wait.h"

namespace jxhist::test {
namespace {

// Returns the child's id, or -1. Its standard output goes to `output`.
pid_t Spawn(const std::filesystem::path& data_dir, std::uint16_t port, int output) {
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) return child;

  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == parent && dup2(output, STDOUT_FILENO) >= 0) {
    // A socket that the child inherited would stay open when the parent closes it.
    closefrom(STDERR_FILENO + 1);
    execl(KELDRIND_PATH, "keldrind", "--data", data_dir.c_str(), "--listen", address.c_str(),
          nullptr);
  }
  _exit(EXIT_FAILURE);
}

// Leaves the child unreaped, so that its id is not given to another process yet.
void AwaitExit(pid_t child) {
  siginfo_t info{};
  while (waitid(P_PID, child, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

// Closes `input`. Zero if the server ended without announcing a port.
std::uint16_t ReadPort(int input) {
  std::FILE* const file = fdopen(input, "r");
  std::uint16_t port = 0;
  const bool announced = std::fscanf(file, "listening on 127.0.0.1:%hu", &port) == 1;
  std::fclose(file);
  return announced ? port : 0;
}

}  // namespace

ServerProcess::ServerProcess(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {
  if (!TryStart()) throw std::runtime_error("keldrind did not start");
}

ServerProcess::~ServerProcess() {
  if (parent_.joinable()) Stop(SIGKILL);
}

void ServerProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

int ServerProcess::Stop(int signal) {
  Signal(signal);
  parent_.join();
  int status = -1;
  if (const pid_t child = std::exchange(pid_, 0); child > 0) waitpid(child, &status, 0);
  return status;
}

// While the server was away, its port may have been lent to somebody's outgoing connection.
void ServerProcess::Start() {
  if (!WaitUntil([this] { return TryStart(); })) {
    throw std::runtime_error("keldrind did not start again");
  }
}

bool ServerProcess::TryStart() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  std::promise<pid_t> spawned;
  std::future<pid_t> pid = spawned.get_future();
  parent_ = std::thread([this, output = ends[1], promise = std::move(spawned)]() mutable {
    const pid_t child = Spawn(data_dir_, port_, output);
    close(output);
    promise.set_value(child);
    if (child > 0) AwaitExit(child);
  });
  pid_ = pid.get();

  const std::uint16_t port = ReadPort(ends[0]);
  if (port == 0) {
    Stop(SIGKILL);
    return false;
  }
  port_ = port;
  return true;
}

}  // namespace jxhist::test
