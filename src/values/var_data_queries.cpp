// What every value can be asked, whatever its tag: count, truth, number and order.

#include <algorithm>
#include <cmath>
#include <limits>

#include "jxhist/var_data.h"
#include "platform/saturate.h"
#include "values/jxdynam/guts.h"
#include "values/time_conversion.h"

namespace jxhist {
namespace {

// Payloads narrower than 64 bits sit in the low bits, and whatever lies above them is ignored.
// NumberOf reinterprets the bits and converts nothing.
std::uint8_t ByteOf(const VarData& value) { return static_cast<std::uint8_t>(value.payload()); }
std::uint32_t WordOf(const VarData& value) { return static_cast<std::uint32_t>(value.payload()); }
double NumberOf(const VarData& value) { return std::bit_cast<double>(value.payload()); }

// An unordered pair gives -1.
template <typename T>
int CompareNumbers(T a, T b) {
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

// The difference, clamped so that a large one keeps its sign.
int CompareWords(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
  // Both words arrive widened to 64 bits, so the subtraction cannot overflow. 0xFFFFFFFF against 0
  // differs by 4294967295 and is clamped to 2147483647.
  return static_cast<int>(std::clamp(a - b, -kLimit, kLimit));
}

// The distance between two 32-bit addresses, in words.
int CompareAddresses(std::uint32_t a, std::uint32_t b) {
  constexpr int kWordSize = 4;
  // The subtraction wraps in 32 bits and is then read as signed: 0x1000 against 0x1008 gives -8,
  // hence -2.
  return static_cast<std::int32_t>(a - b) / kWordSize;
}

int CompareStorage(const VarDataGuts* a, const VarDataGuts* b) {
  // The same object is equal to itself without a look inside. Missing storage sorts first, so the
  // virtual comparison gets two real objects.
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  return a->Compare(*b);
}

}  // namespace

// Counts elements, characters or entries, depending on the storage. Any other value, or one
// without storage, has a count of 0, which the writer relies on for empty dictionaries and
// vectors.
std::uint32_t VarData::GetCount() const {
  if (const auto vector = GutsAs<VectorGuts>(*this)) return vector->Count();
  if (const auto text = GutsAs<AnsiGuts>(*this)) return text->Length();
  if (const auto text = GutsAs<UnicodeGuts>(*this)) return text->Length();
  if (const auto dictionary = GutsAs<DictionaryGuts>(*this)) return dictionary->Count();
  return 0;
}

bool VarData::ToBool() const {
  switch (tag()) {
    case VarTag::kBool:
      return ByteOf(*this) != 0;
    case VarTag::kNumber:
      // True for numbers below or above zero. NaN is unordered and so counts as false, which a
      // plain != 0.0 would turn into true.
      return std::islessgreater(NumberOf(*this), 0.0);
    case VarTag::kTime:
    case VarTag::kWord:
    case VarTag::kInteger:
      return payload() != 0;
    default:
      return guts() != nullptr && guts()->ToBool();
  }
}

double VarData::ToDouble() const {
  switch (tag()) {
    case VarTag::kBool:
      return ByteOf(*this) != 0 ? 1.0 : 0.0;
    case VarTag::kNumber:
      return NumberOf(*this);
    case VarTag::kTime:
      return NanosecondsToDays(payload());
    case VarTag::kInteger:
      // The payload is unsigned, so it must become signed first, or -1 would come out near 1.8e19.
      return static_cast<double>(static_cast<std::int64_t>(payload()));
    default:
      return guts() != nullptr ? guts()->ToDouble() : 0.0;
  }
}

// Goes through double, so integers beyond 2^53 may arrive rounded.
std::int64_t VarData::ToI64() const { return SaturateCast<std::int64_t>(ToDouble()); }

int VarData::Compare(const VarData& other) const {
  // Values of different tags are ordered by tag number and not converted, so a boolean true and
  // the number 1 are not equal.
  if (tag() != other.tag()) return static_cast<int>(tag()) - static_cast<int>(other.tag());
  if ((type_word_ & kStorageBit) != 0) return CompareStorage(guts(), other.guts());
  switch (tag()) {
    case VarTag::kNoValue:
    case VarTag::kEmpty:
    case VarTag::kMarker:
    case VarTag::kNoValue2:
      return 0;
    case VarTag::kBool:
      return ByteOf(*this) - ByteOf(other);
    case VarTag::kNumber:
      return CompareNumbers(NumberOf(*this), NumberOf(other));
    case VarTag::kTime:
    case VarTag::kInteger:
      return CompareNumbers(payload(), other.payload());
    case VarTag::kWord:
      return CompareWords(WordOf(*this), WordOf(other));
    default:
      return CompareAddresses(WordOf(*this), WordOf(other));
  }
}

}  // namespace jxhist
