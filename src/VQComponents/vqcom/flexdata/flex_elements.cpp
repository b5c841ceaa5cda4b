#include "VQComponents/vqcom/flexdata/flex_elements.h"

#include "VQComponents/vqcom/flexdata/flex_measure.h"

namespace jxhist {
namespace {

// The type entry of a container.
struct ContainerEntry {
  explicit ContainerEntry(const FlexView& container) {
    ByteReader reader(container.TypeEntry());
    reader.Skip(sizeof(FlexType));
    count = reader.Read<std::int16_t>();
    type_images = reader.Rest();
  }

  std::int16_t count;  // An array's dimensions, or a cluster's elements.
  ByteSpan type_images;
};

bool IsArray(const FlexView& value) { return value.Type() == FlexType::kArray; }
bool IsCluster(const FlexView& value) { return value.Type() == FlexType::kCluster; }

}  // namespace

bool FlexIsContainer(const FlexView& value) { return IsArray(value) || IsCluster(value); }

std::int32_t FlexDimensionCount(const FlexView& value) {
  if (IsArray(value)) return ContainerEntry(value).count;
  return IsCluster(value) ? 1 : 0;
}

std::uint32_t FlexDimensionSize(const FlexView& value, std::int32_t dimension) {
  if (dimension < 0 || dimension >= FlexDimensionCount(value)) return 0;
  if (IsCluster(value)) return ContainerEntry(value).count;
  ByteReader sizes(value.Data());
  sizes.Skip(dimension * sizeof(std::uint32_t));
  return sizes.Read<std::uint32_t>();
}

std::int32_t FlexElementCount(const FlexView& value) {
  if (IsCluster(value)) return ContainerEntry(value).count;
  ByteReader sizes(value.Data());
  return static_cast<std::int32_t>(FlexReadElementCount(sizes, FlexDimensionCount(value)));
}

FlexView FlexFirstElement(const FlexView& container) {
  if (!FlexIsContainer(container) || FlexElementCount(container) == 0) return {};
  const ContainerEntry entry(container);
  const std::size_t sizes = IsArray(container) ? entry.count * sizeof(std::uint32_t) : 0;
  return container.ViewOfElement(entry.type_images, FlexAfter(container.Data(), sizes));
}

FlexView FlexLaterElement(const FlexView& container, FlexView element, std::int32_t count) {
  if (IsArray(container)) {
    element.AdvanceData(FlexArrayElementsSize(element.TypeEntry(), element.Data(), count));
    return element;
  }
  for (; count > 0; --count) {
    element = element.ViewOfElement(FlexNextEntry(element.TypeEntry()),
                                    FlexAfter(element.Data(), FlexPadded(element.DataSize())));
  }
  return element;
}

}  // namespace jxhist
