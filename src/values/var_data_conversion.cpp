#include <array>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "jxhist/var_data.h"
#include "platform/saturate.h"
#include "values/abs_time_conversion.h"
#include "values/display_format.h"
#include "values/jxdynam/allocator.h"
#include "values/jxdynam/guts.h"
#include "vq/rpx/exception/exception.h"
#include "vq/rpx/osdep/abs_time_to_string.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

namespace osdep = vq::rpx::osdep;

constexpr std::uint32_t kTimeFractionDigits = 3;

// `digits` is a minimum width filled with zeros, not a limit. At 16 digits the text takes 19 chars
// with prefix and terminator, so the buffer has room to spare.
std::string HexText(std::uint64_t value, int digits) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "0x%0*" PRIX64, digits, value);
  return text.data();
}

// The text of a value that is shown in ASCII characters only. Empty if it is not shown at all.
std::string AsciiText(const VarData& value) {
  switch (value.tag()) {
    case VarTag::kBool:
      return value.ToBool() ? "on" : "off";
    case VarTag::kNumber:
      // The display kind sits in the type word, outside the payload, so the same number can be
      // shown either way: 255.0 marked as hex gives 0x000000FF.
      if ((value.type_word() & VarData::kDisplayKindMask) == VarData::kDisplayHex) {
        return VarData::FormatU32Hex(SaturateCast<std::uint32_t>(value.ToDouble()));
      }
      return NumberText(value.ToDouble()).c_str();
    case VarTag::kInteger:
      return VarData::FormatI64Hex(static_cast<std::int64_t>(value.payload()));
    case VarTag::kAbsTimeNumber:
      return NumberText(value.ToDouble()).c_str();
    default:
      return {};
  }
}

template <typename Guts>
std::u16string StorageText(const VarData& value) {
  const auto storage = GutsAs<Guts>(value);
  if (!storage) return {};
  // The text is owned by the caller of ToText and must go back through jxd_free. The unique_ptr
  // does that even if building the u16string throws.
  const std::unique_ptr<char16_t, decltype(&jxd_free)> text(storage->ToText(), &jxd_free);
  return text.get();
}

std::u16string TimeText(const VarData& value) {
  const auto storage = GutsAs<TimeGuts>(value);
  if (!storage) return {};
  vq::rpx::AbsTime time;
  storage->GetAbsTime(&time);
  // Shown in local time, so the same value can read differently on machines in different zones.
  const vq::rpx::WString text = osdep::AbsTimeToString(
      time, /*date_format=*/nullptr, /*time_format=*/nullptr, kTimeFractionDigits,
      osdep::TimeMode::kLocal, /*time_first=*/false, /*time_suffix=*/nullptr);
  return std::u16string(text.view());
}

std::u16string WideText(const VarData& value) {
  if (const char* text = nullptr; value.GetAnsiString(&text)) return osdep::AnsiToWide(text);
  switch (value.tag()) {
    case VarTag::kDictionary:
      return StorageText<DictionaryGuts>(value);
    case VarTag::kBlob:
      return StorageText<BlobGuts>(value);
    case VarTag::kAbsTime:
      return TimeText(value);
    default:
      const std::string text = AsciiText(value);
      // Widening char by char is correct just because AsciiText returns nothing beyond ASCII.
      return {text.begin(), text.end()};
  }
}

std::string NarrowText(const VarData& value) {
  if (const char16_t* text = nullptr; value.GetUnicodeString(&text)) return osdep::WideToAnsi(text);
  switch (value.tag()) {
    case VarTag::kDictionary:
    case VarTag::kBlob:
    case VarTag::kAbsTime:
      // These kinds produce wide text first, so it is made once in WideText and narrowed here.
      return osdep::WideToAnsi(WideText(value));
    default:
      return AsciiText(value);
  }
}

VarData ToText(const VarData& value, VarTag target) {
  try {
    return target == VarTag::kAnsiString ? VarData(NarrowText(value).c_str())
                                         : VarData(WideText(value).c_str());
  } catch (const vq::rpx::exception::Exception&) {
    // A time that no calendar can show is no reason to give up a whole export.
    if (value.tag() != VarTag::kAbsTime) throw;
    return target == VarTag::kAnsiString ? VarData("Unable to display time value")
                                         : VarData(u"Unable to display time value");
  }
}

VarData ToAbsTime(const VarData& value, VarTag target) {
  std::array<std::uint32_t, 4> words{};
  auto& [w0, w1, w2, w3] = words;
  // GetWords hands out the most significant word first, while storage wants the least significant
  // first, hence the reversed arguments.
  DoubleToAbsTime(value.ToDouble()).GetWords(&w3, &w2, &w1, &w0);
  return {static_cast<std::uint32_t>(target), words.data()};
}

VarData Converted(const VarData& value, VarTag target) {
  switch (target) {
    case VarTag::kBool:
      return VarData::FromBits(target, value.ToBool() ? 1 : 0);
    case VarTag::kNumber:
      return VarData::FromDouble(value.ToDouble());
    case VarTag::kAnsiString:
    case VarTag::kUnicodeString:
      return ToText(value, target);
    case VarTag::kDictionary:
      return VarData::NewDictionary();
    case VarTag::kBlob:
      return {nullptr, 0, 0, 0};
    case VarTag::kAbsTime:
    case VarTag::kAbsTimeNumber:
      return ToAbsTime(value, target);
    default:
      // Nothing of the old value is carried over to the remaining targets; just the new tag is
      // set.
      return VarData::FromBits(target);
  }
}

}  // namespace

void VarData::ChangeType(VarTag target) { *this = Converted(*this, target); }

std::string VarData::FormatI64Hex(std::int64_t value) {
  // The cast keeps the two's complement bits, so -1 becomes 0xFFFFFFFFFFFFFFFF.
  return HexText(static_cast<std::uint64_t>(value), 2 * sizeof value);
}

std::string VarData::FormatU32Hex(std::uint32_t value) { return HexText(value, 2 * sizeof value); }

}  // namespace jxhist
