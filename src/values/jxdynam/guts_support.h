#pragma once

#include <compare>
#include <string_view>

#include "jxhist/implements.h"
#include "values/jxdynam/guts.h"

namespace jxhist {

// The part that all storage objects have in common. `Derived` orders itself against its own kind
// with Order(). Unless it says otherwise, its number is 0 and it is true when its number is not.
template <typename Derived, typename Interface>
class GutsBase : public Implements<Interface> {
 public:
  bool ToBool() const override { return this->ToDouble() != 0.0; }
  double ToDouble() const override { return 0.0; }

  int Compare(const VarDataGuts& other) const final {
    const std::weak_ordering order =
        static_cast<const Derived&>(*this).Order(static_cast<const Derived&>(other));
    if (std::is_eq(order)) return 0;
    return std::is_lt(order) ? -1 : 1;
  }

 private:
  friend Derived;
  GutsBase() = default;
};

// The order of values inside containers. It is VarData::Compare, except that NaN equals NaN and
// comes before every other number: a sorted container needs a place for each key.
std::weak_ordering OrderValues(const VarData& a, const VarData& b);

// A terminated copy of `text` from jxd_malloc.
char16_t* AllocateText(std::u16string_view text);

}  // namespace jxhist
