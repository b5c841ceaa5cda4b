#include "VQComponents/vqcom/flexdata/flex_measure.h"

#include <cstring>
#include <utility>
#include <vector>

#include "VQComponents/vqcom/flexdata/flex_image.h"
#include "VQComponents/vqcom/vqcore/debug.h"

namespace jxhist {
namespace {

// What a type says about the size of its data. A descriptor is reduced to this once, so that it is
// not walked again for every element of an array. Whatever has a fixed size is folded into one
// number, and every other shape takes at least four bytes, so a walk ends when the bytes do.
struct Shape {
  enum Kind { kFixed, kString, kNestedValue, kNestedType, kArray, kSequence };

  // Adds a padded part to a sequence.
  void Append(Shape part) {
    if (part.kind == kFixed) {
      part.size = FlexPadded(part.size);
      if (!parts.empty() && parts.back().kind == kFixed) {
        parts.back().size += part.size;
        return;
      }
    }
    parts.push_back(std::move(part));
  }

  Kind kind = kFixed;
  std::size_t size = 0;  // The bytes of a fixed shape, or of an empty string or nested item.
  std::size_t unit = 0;  // The bytes of a string's unit.
  std::int16_t dimensions = 0;
  int level = 0;  // Of the descriptor that holds the type entry.
  std::vector<Shape> parts;
};

std::size_t EmptySize(const Shape& shape) {
  if (shape.kind == Shape::kArray) return shape.dimensions * sizeof(std::uint32_t);
  std::size_t size = shape.size;
  for (const Shape& part : shape.parts) size += EmptySize(part);
  return size;
}

// Moves a reader over the items of an image, and fails it at the first that is not valid.
class Walker {
 public:
  // With `writable`, which is where `bytes` lie, length fields are written instead of compared.
  explicit Walker(ByteSpan bytes, std::uint8_t* writable = nullptr)
      : reader_(bytes), writable_(writable) {}

  const ByteReader& reader() const { return reader_; }

  Shape Image(int level, bool with_data) {
    const std::size_t start = reader_.position();
    const auto stated = reader_.Read<FlexLength>();
    if (level > kFlexMaxLevels) reader_.Fail();
    if (!reader_.ok()) return {};

    Shape shape = Descriptor(level);
    if (with_data) PaddedData(shape);

    const auto length = static_cast<FlexLength>(reader_.position() - start);
    if (writable_ != nullptr) {
      std::memcpy(writable_ + start, &length, sizeof length);
    } else if (stated != length) {
      reader_.Fail();
    }
    return shape;
  }

  // A failed reader gives the code zero, which ends the descriptor.
  Shape Descriptor(int level) {
    for (;;) {
      const auto code = reader_.Read<FlexType>();
      const FlexEntryClass entry_class = FlexClassOf(code);
      if (entry_class == FlexEntryClass::kType) return Type(code, level);
      if (entry_class == FlexEntryClass::kPayload) {
        Image(level + 1, true);
      } else if (entry_class != FlexEntryClass::kFlag) {
        reader_.Fail();
      }
    }
  }

  void Data(const Shape& shape) {
    switch (shape.kind) {
      case Shape::kFixed:
        reader_.Skip(shape.size);
        break;
      case Shape::kString:
        reader_.Skip(reader_.Read<std::uint32_t>() * shape.unit);
        break;
      case Shape::kNestedValue:
      case Shape::kNestedType:
        Image(shape.level + 1, shape.kind == Shape::kNestedValue);
        break;
      case Shape::kArray:
        Elements(shape.parts.front(), FlexReadElementCount(reader_, shape.dimensions));
        break;
      case Shape::kSequence:
        for (const Shape& part : shape.parts) PaddedData(part);
        break;
    }
  }

  void Elements(const Shape& element, std::uint64_t count) {
    if (count > kFlexMaxElements) {
      reader_.Fail();
    } else if (element.kind == Shape::kFixed) {
      reader_.Skip(count * element.size);
    } else {
      for (; count > 0 && reader_.ok(); --count) PaddedData(element);
    }
  }

 private:
  void PaddedData(const Shape& shape) {
    const std::size_t start = reader_.position();
    Data(shape);
    reader_.Skip((reader_.position() - start) % 2);
  }

  Shape Type(FlexType code, int level) {
    if (code == FlexType::kArray) return Array(level);
    if (code == FlexType::kCluster) return Sequence(reader_.Read<std::int16_t>(), level);

    Shape shape{.size = FlexElementSize(code), .unit = FlexUnitSize(code), .level = level};
    if (shape.unit != 0) {
      shape.kind = Shape::kString;
    } else if (code == FlexType::kNestedValue) {
      shape.kind = Shape::kNestedValue;
    } else if (code == FlexType::kNestedType) {
      shape.kind = Shape::kNestedType;
    } else if (!FlexIsScalar(code)) {
      VQDebugPrint("Unrecognized Type FlexType [%lx]\n", static_cast<unsigned long>(code));
    }
    return shape;
  }

  Shape Array(int level) {
    const auto dimensions = reader_.Read<std::int16_t>();
    if (dimensions < 0 || dimensions > kFlexMaxDimensions) reader_.Fail();
    // Without dimensions there are no sizes, and there is one element.
    if (dimensions == 0) return Sequence(1, level);
    Shape array{.kind = Shape::kArray, .dimensions = dimensions};
    array.parts.push_back(Image(level + 1, false));
    return array;
  }

  Shape Sequence(int count, int level) {
    if (count < 0) reader_.Fail();
    Shape sequence{.kind = Shape::kSequence};
    for (; count > 0 && reader_.ok(); --count) sequence.Append(Image(level + 1, false));
    if (sequence.parts.empty()) return {};
    const bool fixed = sequence.parts.size() == 1 && sequence.parts.front().kind == Shape::kFixed;
    return std::move(fixed ? sequence.parts.front() : sequence);
  }

  ByteReader reader_;
  std::uint8_t* writable_;
};

Shape ShapeOf(ByteSpan type_entry) { return Walker(type_entry).Descriptor(1); }

}  // namespace

std::int32_t FlexValidateImage(std::span<std::uint8_t> bytes, unsigned flags) {
  // The bound keeps every sum and product of sizes far below 2^64.
  if (!std::in_range<std::int32_t>(bytes.size())) return kFlexInvalid;
  Walker walker(bytes, (flags & kFlexWriteLength) != 0 ? bytes.data() : nullptr);
  walker.Image(1, (flags & kFlexWithData) != 0);
  const ByteReader& reader = walker.reader();
  if (!reader.ok() || ((flags & kFlexExactSize) != 0 && !reader.AtEnd())) return kFlexInvalid;
  return static_cast<std::int32_t>(reader.position());
}

std::size_t FlexDataSize(ByteSpan type_entry, std::optional<ByteSpan> data, bool* variable) {
  if (variable != nullptr) *variable = !FlexIsScalar(FlexCodeOf(type_entry));
  const Shape shape = ShapeOf(type_entry);
  if (!data) return EmptySize(shape);
  Walker walker(*data);
  walker.Data(shape);
  return walker.reader().position();
}

std::size_t FlexArrayElementsSize(ByteSpan type_entry, ByteSpan data, std::uint32_t count) {
  Walker walker(data);
  walker.Elements(ShapeOf(type_entry), count);
  return walker.reader().position();
}

}  // namespace jxhist
