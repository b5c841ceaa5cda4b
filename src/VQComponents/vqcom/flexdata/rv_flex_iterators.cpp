#include "VQComponents/vqcom/flexdata/rv_flex_iterators.h"

#include "VQComponents/vqcom/flexdata/flex_elements.h"

namespace jxhist {

HRESULT CRvFlexItr::Reset() {
  view() = FlexFirstElement(container_);
  index_ = 0;
  return FlexIsContainer(container_) ? S_OK : E_FAIL;
}

HRESULT CRvFlexItr::Skip(std::int32_t count) {
  // An iterator that lost its element, or was given an image of its own, has no place to go from.
  if (!view().external()) return E_FAIL;
  if (count < 0 || count >= FlexElementCount(container_) - index_) return E_FAIL;
  return NoThrow([&] {
    view() = FlexLaterElement(container_, view(), count);
    index_ += count;
    return S_OK;
  });
}

ByteSpan CRvFlexItr::SearchedDescriptor() const {
  const FlexView& element = view();
  return element.Type() == FlexType::kNestedValue ? FlexDescriptorOf(element.Data())
                                                  : element.Descriptor();
}

HRESULT CRvFlexAttrItr::MoveTo(std::int64_t index) {
  const ByteSpan entry = FlexFindAttributeAt(parent_.Descriptor(), index);
  if (entry.empty()) return E_FAIL;
  view() = parent_.ViewOf(FlexPayloadOf(entry));
  index_ = index;
  return S_OK;
}

}  // namespace jxhist
