/*
 * Runs the server as a console program: it reads the options, serves until SIGTERM or SIGINT
 * arrives, and turns an exception into a message and a failing exit code. The main thread only
 * waits, and the server lives exactly as long as that wait.
 */
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "jxsock/framing.h"
#include "server/server.h"

namespace {

// Call it before any thread starts: they inherit the mask, which leaves the signals to sigwait.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

void ServeUntilStopped(const std::string& data_dir, const std::string& listen) {
  const auto address = jxhist::jxsock::ParseAddress(listen);
  if (!address) throw std::invalid_argument("--listen: \"" + listen + "\" is not HOST:PORT");

  // A file that reaches its size limit fails the request, as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  // Must stay ahead of the server's construction. A signal that comes while the server starts
  // stays pending, and sigwait then returns at once.
  const sigset_t stop_signals = BlockStopSignals();
  const keldrin::Server server({data_dir, address->host, address->port});
  // Prints the server's own port, since the one asked for may be 0, and flushes so that a program
  // reading through a pipe sees the line immediately.
  std::cout << "listening on " << address->host << ':' << server.port() << '\n' << std::flush;

  int received = 0;
  // The server is destroyed on return with the signals still blocked, so a second one does not cut
  // that short.
  sigwait(&stop_signals, &received);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir;
  std::string listen = "127.0.0.1:" + std::to_string(jxhist::jxsock::kDefaultPort);

  CLI::App app("The Keldrin database server. It runs until SIGTERM or SIGINT.");
  app.add_option("--data", data_dir, "The folder of the databases, created if it is missing")
      ->type_name("DIR")
      ->required();
  app.add_option("--listen", listen, "The address to serve; port 0 picks a free one")
      ->type_name("HOST:PORT")
      ->capture_default_str();
  // Returns from main by itself on a bad option or --help.
  CLI11_PARSE(app, argc, argv);

  try {
    ServeUntilStopped(data_dir, listen);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "keldrind: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
