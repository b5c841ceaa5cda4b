#include "fuzz/support/target.h"

#include <cstdio>
#include <cstdlib>

#include "support/temp_dir.h"

namespace jxhist::fuzz {

void Check(bool condition, std::source_location where) {
  if (condition) return;
  std::fprintf(stderr, "%s:%u: check failed\n", where.file_name(), where.line());
  std::abort();
}

}  // namespace jxhist::fuzz

// The process has settings of its own, and the same time zone and locale on every machine.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static const jxhist::test::TempDir home;
  setenv("ZELTO_HOME", home.path().c_str(), 1);
  setenv("LC_ALL", "C", 1);
  setenv("TZ", "UTC0", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  jxhist::fuzz::Fuzz({data, size});
  return 0;
}
