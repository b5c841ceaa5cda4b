/*
 * Hides a sorted std::map behind a handle that is created or copied, used, then destroyed once.
 */
#include "values/jxdynam/string_map.h"

#include <map>

namespace jxhist {

struct SIMap {
  std::map<AString, std::int32_t> indexes;
};

SIMap* SIMapCreate() { return new SIMap; }

SIMap* SIMapCopy(const SIMap* map) { return new SIMap(*map); }

void SIMapDestroy(SIMap* map) noexcept { delete map; }

void SIMapInsert(SIMap* map, const AString* name, std::int32_t index) {
  map->indexes.insert_or_assign(*name, index);
}

std::int32_t SIMapFind(const SIMap* map, const AString* name) {
  const auto found = map->indexes.find(*name);
  // A stored index of -1 cannot be told from a missing name.
  return found != map->indexes.end() ? found->second : kNotMapped;
}

}  // namespace jxhist
