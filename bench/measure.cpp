/*
 * Reads the process's memory use and runs measurements in forked children. InFreshProcess forks,
 * the child writes its figures to a temporary file as lines of name and value, and the parent
 * waits and reads them back.
 */
#include "measure.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "support/temp_dir.h"

namespace bench {
namespace {

double StatusKib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The key includes its colon. From "VmRSS:   1234 kB" the rest is parsed as 1234, since stod
    // skips leading blanks and stops at the unit.
    if (line.starts_with(key)) return std::stod(line.substr(key.size()));
  }
  throw std::runtime_error("the system does not report " + std::string(key));
}

// Ends the process without unwinding, because what is on its stack belongs to the parent.
[[noreturn]] void MeasureAndExit(const std::function<Figures()>& measure,
                                 const std::filesystem::path& report) {
  try {
    const Figures figures = measure();
    std::ofstream file(report);
    file.exceptions(std::ios::failbit | std::ios::badbit);
    // Enough digits for a double to survive the trip through text unchanged.
    file.precision(std::numeric_limits<double>::max_digits10);
    for (const auto& [name, value] : figures) file << name << ' ' << value << '\n';
    file.close();
    std::_Exit(EXIT_SUCCESS);
  } catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << '\n';
    std::_Exit(EXIT_FAILURE);
  }
}

}  // namespace

double ResidentKib() { return StatusKib("VmRSS:"); }

double PeakResidentKib() { return StatusKib("VmHWM:"); }

Figures InFreshProcess(const std::function<Figures()>& measure) {
  const jxhist::test::TempDir folder;
  const std::filesystem::path report = folder.path() / "figures";
  // Otherwise the child would inherit pending output and could print it a second time.
  std::cout.flush();
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) MeasureAndExit(measure, report);

  int status = 0;
  // The status is nonzero for a failing exit code and for death by a signal alike.
  if (waitpid(child, &status, 0) != child || status != 0) {
    throw std::runtime_error("a measurement failed");
  }
  Figures figures;
  std::ifstream file(report);
  for (std::string name, value; file >> name >> value;) figures[name] = std::stod(value);
  return figures;
}

}  // namespace bench
