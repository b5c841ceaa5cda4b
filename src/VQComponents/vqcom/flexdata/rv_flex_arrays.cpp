#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "VQComponents/vqcom/flexdata/flex_elements.h"
#include "VQComponents/vqcom/flexdata/flex_writer.h"
#include "VQComponents/vqcom/flexdata/rv_flex_iterators.h"
#include "VQComponents/vqcom/include/vqcom/vqstr.h"

namespace jxhist {
namespace {

using Sizes = std::span<const std::uint32_t>;

// Stores an array, whose elements `write_elements(writer, sizes, count)` appends to its data.
template <typename F>
HRESULT StoreArray(FlexView& view, FlexType element_type, std::int32_t dimensions,
                   const std::uint32_t* sizes, F write_elements) {
  if (dimensions < 0 || dimensions > kFlexMaxDimensions) return E_FAIL;
  if (dimensions > 0 && sizes == nullptr) return E_INVALIDARG;
  const Sizes all_sizes(sizes, dimensions);
  ByteReader size_reader(FlexBytesOf(all_sizes));
  const std::uint64_t count = FlexReadElementCount(size_reader, dimensions);
  if (count > kFlexMaxElements) return E_FAIL;

  return NoThrow([&] {
    MessageBuffer entry;
    ByteWriter(entry)
        .Write(FlexType::kArray)
        .Write(static_cast<std::int16_t>(dimensions))
        .WriteBytes(FlexMakeImage(FlexBytesOf(std::array{element_type}), {}).Bytes());
    MessageBuffer data;
    ByteWriter writer(data);
    writer.WriteBytes(FlexBytesOf(all_sizes));
    const HRESULT result = count == 0 ? S_OK : write_elements(writer, all_sizes, count);
    return Failed(result) ? result : FlexStore(view, entry.Bytes(), data.Bytes());
  });
}

// Visits, in storage order, what arrays of pointers lead to. They nest one level a size.
template <typename F>
HRESULT ForEachLeaf(const void* node, Sizes sizes, const F& visit) {
  if (node == nullptr) return E_INVALIDARG;
  if (sizes.empty()) return visit(node);
  for (const void* slice : std::span(static_cast<const void* const*>(node), sizes.front())) {
    const HRESULT result = ForEachLeaf(slice, sizes.subspan(1), visit);
    if (Failed(result)) return result;
  }
  return S_OK;
}

// Reads each element with `get` and stores it as a `Target`.
template <typename Target, typename T>
HRESULT ConvertElements(const FlexView& array, HRESULT (CRvFlex::*get)(T*), void* buffer) {
  CRvFlexItr element(array);
  element.Reset();
  auto* next = static_cast<std::uint8_t*>(buffer);
  for (std::int32_t left = FlexElementCount(array); left > 0; --left, next += sizeof(Target)) {
    T number{};
    HRESULT result = (element.*get)(&number);
    if (Succeeded(result) && left > 1) result = element.Skip(1);
    if (Failed(result)) return result;
    const auto converted = static_cast<Target>(number);
    std::memcpy(next, &converted, sizeof converted);
  }
  return S_OK;
}

}  // namespace

CRvFlex CRvFlex::operator[](std::int32_t index) const {
  const FlexView& container = view();
  FlexView element;
  if (FlexDimensionCount(container) == 1 && index >= 0 && index < FlexElementCount(container)) {
    IgnoreExceptions(
        [&] { element = FlexLaterElement(container, FlexFirstElement(container), index); });
  }
  return CRvFlex(element);
}

HRESULT CRvFlex::SetArray(FlexType element_type, std::int32_t dimensions,
                          const std::uint32_t* sizes, const void* elements) {
  if (!FlexIsScalar(element_type)) return E_FAIL;
  const auto write = [&](ByteWriter& writer, Sizes /*sizes*/, std::size_t count) {
    if (elements == nullptr) return E_INVALIDARG;
    writer.WriteBytes(
        {static_cast<const std::uint8_t*>(elements), count * FlexElementSize(element_type)});
    return S_OK;
  };
  return StoreArray(view(), element_type, dimensions, sizes, write);
}

HRESULT CRvFlex::SetStringArray(FlexType element_type, std::int32_t dimensions,
                                const std::uint32_t* sizes, const void* strings) {
  if (element_type != FlexType::kString && element_type != FlexType::kWString) return E_FAIL;
  const auto write = [&](ByteWriter& writer, Sizes levels, std::size_t /*count*/) {
    return ForEachLeaf(strings, levels, [&](const void* leaf) {
      const std::string_view text(static_cast<const char*>(leaf));
      if (element_type == FlexType::kWString) {
        FlexWriteString(writer, element_type, FlexBytesOf(WidenBytes(text)));
      } else {
        FlexWriteString(writer, element_type, FlexBytesOf(text));
      }
      return S_OK;
    });
  };
  return StoreArray(view(), element_type, dimensions, sizes, write);
}

HRESULT CRvFlex::SetFlexArray(std::int32_t dimensions, const std::uint32_t* sizes,
                              const void* values) {
  const auto write = [&](ByteWriter& writer, Sizes levels, std::size_t /*count*/) {
    return ForEachLeaf(values, levels, [&](const void* leaf) {
      CRvFlex image;
      const HRESULT result = static_cast<IFlexData*>(const_cast<void*>(leaf))->SaveToBlob(&image);
      writer.WriteBytes(BufferContents(image));
      return result;
    });
  };
  return StoreArray(view(), FlexType::kNestedValue, dimensions, sizes, write);
}

HRESULT CRvFlex::GetArrayData(FlexType target, std::uint32_t buffer_size, void* buffer) {
  const FlexView& array = view();
  if (array.Type() != FlexType::kArray) return E_FAIL;
  if (!FlexIsScalar(target)) return DISP_E_TYPEMISMATCH;
  const std::size_t count = FlexElementCount(array);
  if (count * FlexElementSize(target) > buffer_size) return E_FAIL;
  if (count == 0) return S_OK;
  if (buffer == nullptr) return E_INVALIDARG;

  if (const FlexView first = FlexFirstElement(array); first.Type() == target) {
    FlexCopyElements(buffer, first.Data().data(), count, target);
    return S_OK;
  }
  switch (target) {
    case FlexType::kI32:
      return ConvertElements<std::int32_t>(array, &CRvFlex::GetI32, buffer);
    case FlexType::kSingle:
      return ConvertElements<float>(array, &CRvFlex::GetDouble, buffer);
    case FlexType::kDouble:
      return ConvertElements<double>(array, &CRvFlex::GetDouble, buffer);
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

std::int32_t CRvFlex::GetDimensionCount() { return FlexDimensionCount(view()); }

std::int32_t CRvFlex::GetElementCount() { return FlexElementCount(view()); }

std::uint32_t CRvFlex::GetDimensionSize(std::int32_t dimension) {
  return FlexDimensionSize(view(), dimension);
}

HRESULT CRvFlex::CreateElementIterator(IFlexDataItr** iterator) {
  return CreateIterator<CRvFlexItr>(view(), iterator);
}

}  // namespace jxhist
