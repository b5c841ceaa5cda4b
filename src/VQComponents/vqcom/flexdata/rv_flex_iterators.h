#pragma once

#include <cstdint>

#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "jxhist/com_ptr.h"
#include "values/boundary.h"

namespace jxhist {

// A view that moves over the elements of an array, in storage order, or of a cluster.
class CRvFlexItr final : public CRvFlex {
 public:
  explicit CRvFlexItr(const FlexView& container) : container_(container) {}

  // An empty container leaves the iterator unbound, and is no failure.
  HRESULT Reset() override;
  HRESULT Skip(std::int32_t count) override;

 private:
  // For an element that is a nested value, that value's descriptor.
  ByteSpan SearchedDescriptor() const override;

  FlexView container_;
  std::int32_t index_ = 0;
};

// A view that moves over the attributes of a value.
class CRvFlexAttrItr final : public CRvFlex {
 public:
  explicit CRvFlexAttrItr(const FlexView& parent) : parent_(parent) {}

  HRESULT Reset() override { return MoveTo(0); }
  HRESULT Skip(std::int32_t count) override { return count < 0 ? E_FAIL : MoveTo(index_ + count); }

 private:
  HRESULT MoveTo(std::int64_t index);

  FlexView parent_;
  std::int64_t index_ = 0;
};

// Hands out a new iterator on the first item of `value`, or an unbound one if there is none.
template <typename Iterator>
HRESULT CreateIterator(const FlexView& value, IFlexDataItr** iterator) {
  if (iterator == nullptr) return E_INVALIDARG;
  *iterator = nullptr;
  return NoThrow([&] {
    *iterator = MakeCom<Iterator>(value).Detach();
    return (*iterator)->Reset();
  });
}

}  // namespace jxhist
