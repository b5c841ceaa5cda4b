#pragma once

#include <cstdint>

#include "VQComponents/vqcom/flexdata/flex_view.h"

// The elements of arrays and clusters. A cluster has one dimension; other values have none.

namespace jxhist {

bool FlexIsContainer(const FlexView& value);
std::int32_t FlexDimensionCount(const FlexView& value);
// Zero for a dimension that the value does not have.
std::uint32_t FlexDimensionSize(const FlexView& value, std::int32_t dimension);
// The product of the sizes.
std::int32_t FlexElementCount(const FlexView& value);

// Unbound if `container` is none or is empty.
FlexView FlexFirstElement(const FlexView& container);
// The element that lies `count` places after `element`; the container has one there. Throws
// std::bad_alloc if there is no memory.
FlexView FlexLaterElement(const FlexView& container, FlexView element, std::int32_t count);

}  // namespace jxhist
