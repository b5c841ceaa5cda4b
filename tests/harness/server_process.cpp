#include "harness/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Returns the child's id, or -1. Its standard output goes to `output` and its errors to `errors`.
pid_t Spawn(const std::filesystem::path& data_dir, std::uint16_t port, int output,
            int errors = STDERR_FILENO) {
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) {
    // Both sides set the group, so that no signal to the parent's group can reach the child first.
    if (child > 0) setpgid(child, child);
    return child;
  }

  // A group of its own keeps the signals of a terminal or a shell away: a shell that exits while
  // the server is stopped has the kernel send its orphaned group SIGHUP and SIGCONT.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == parent && dup2(output, STDOUT_FILENO) >= 0 && dup2(errors, STDERR_FILENO) >= 0) {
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

// Reads until the other end is closed or the deadline has passed. True in the first case.
bool ReadToEnd(int input, std::chrono::steady_clock::time_point deadline, std::string& text) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{.fd = input, .events = POLLIN, .revents = 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    std::array<char, 512> bytes{};
    const ssize_t count = read(input, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count == 0;
    text.append(bytes.data(), static_cast<std::size_t>(count));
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

std::optional<int> ServerProcess::EndStatus() const {
  siginfo_t info{};
  if (pid_ <= 0 || waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0) {
    return std::nullopt;
  }
  // The same word that waitpid gives.
  return info.si_code == CLD_EXITED ? (info.si_status & 0xFF) << 8
                                    : info.si_status | (info.si_code == CLD_DUMPED ? WCOREFLAG : 0);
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

KeldrindEnd RunKeldrind(const std::filesystem::path& data_dir, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  // The child dies with the thread that forked it, which is this one.
  const pid_t child = Spawn(data_dir, 0, ends[1], ends[1]);
  close(ends[1]);
  KeldrindEnd end;
  const bool ended = child > 0 && ReadToEnd(ends[0], deadline, end.output);
  close(ends[0]);
  if (child <= 0) return end;
  if (!ended) kill(child, SIGKILL);
  int status = -1;
  waitpid(child, &status, 0);
  if (ended) end.status = status;
  return end;
}

}  // namespace jxhist::test
