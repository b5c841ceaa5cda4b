#pragma once

#include <cstdint>
#include <string>

namespace jxhist {

enum class MasterKind : std::uint32_t { kTrace = 0, kEvents = 1 };

// Names a master in the MasterManager's registry.
struct MasterKey {
  MasterKind kind = MasterKind::kTrace;
  std::u16string name;
  std::u16string server;
  std::u16string database;
};

// By server and database without regard to case, then by name as a trace name. The kind takes no
// part: the registry keeps the two kinds apart.
bool operator<(const MasterKey& a, const MasterKey& b);

}  // namespace jxhist
