/*
 * Supplies the ordering and the text allocation that the storage classes share.
 */
#include "values/jxdynam/guts_support.h"

#include <algorithm>
#include <cmath>

#include "values/jxdynam/allocator.h"

namespace jxhist {

std::weak_ordering OrderValues(const VarData& a, const VarData& b) {
  double x = 0;
  double y = 0;
  if (a.GetDouble(&x) && b.GetDouble(&y) && std::isunordered(x, y)) {
    // Reached only if at least one is NaN. For NaN and 2 it compares false with true, giving less;
    // two NaNs are equal.
    return std::isnan(y) <=> std::isnan(x);
  }
  return a.Compare(b) <=> 0;
}

char16_t* AllocateText(std::u16string_view text) {
  auto* const copy = static_cast<char16_t*>(jxd_malloc((text.size() + 1) * sizeof(char16_t)));
  *std::ranges::copy(text, copy).out = u'\0';
  return copy;
}

}  // namespace jxhist
