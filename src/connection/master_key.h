#pragma once

#include <compare>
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

// Where a key stands in the registry: by server and database without regard to case, then by name
// as a trace name. The texts are folded once, so that a comparison parses nothing. The kind takes
// no part: the registry keeps the two kinds apart.
class MasterOrder {
 public:
  explicit MasterOrder(const MasterKey& key);

  auto operator<=>(const MasterOrder&) const = default;

 private:
  std::u16string server_;
  std::u16string database_;
  std::u16string name_;
};

}  // namespace jxhist
