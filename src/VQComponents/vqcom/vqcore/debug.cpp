#include "VQComponents/vqcom/vqcore/debug.h"

#include <csignal>
#include <cstdlib>

namespace jxhist {

bool VQAssertFailed(const char* file, int line) {
  VQDebugPrint("%s(%d): assertion failed\n", file, line);
  return true;
}

void VQAssert(bool condition, const std::source_location& site) {
  if (condition || !VQAssertFailed(site.file_name(), static_cast<int>(site.line()))) return;
  std::raise(SIGTRAP);
  std::abort();
}

}  // namespace jxhist
