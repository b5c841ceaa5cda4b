#pragma once

#include <cstdint>

#include "jxhist/astring.h"

namespace jxhist {

// A map from names to indexes. Names match exactly, case included. The caller owns the handle that
// SIMapCreate or SIMapCopy returns, and gives it back to SIMapDestroy.
struct SIMap;

inline constexpr std::int32_t kNotMapped = -1;

SIMap* SIMapCreate();
SIMap* SIMapCopy(const SIMap* map);
void SIMapDestroy(SIMap* map) noexcept;

// A name that is there already takes the new index.
void SIMapInsert(SIMap* map, const AString* name, std::int32_t index);

// The name's index, or kNotMapped.
std::int32_t SIMapFind(const SIMap* map, const AString* name);

}  // namespace jxhist
