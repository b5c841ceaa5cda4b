#include "connection/master_key.h"

#include "values/text.h"
#include "values/trace_name.h"

namespace jxhist {
namespace {

// Nearly all keys of a process spell their server and database alike, and need no folding.
int ComparePlace(const std::u16string& a, const std::u16string& b) {
  return a == b ? 0 : CompareNoCase(a, b);
}

}  // namespace

bool operator<(const MasterKey& a, const MasterKey& b) {
  if (const int order = ComparePlace(a.server, b.server); order != 0) return order < 0;
  if (const int order = ComparePlace(a.database, b.database); order != 0) return order < 0;
  return a.name != b.name && TraceName::Compare(a.name, b.name) < 0;
}

}  // namespace jxhist
