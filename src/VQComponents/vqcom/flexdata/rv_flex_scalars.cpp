#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "VQComponents/vqcom/flexdata/flex_writer.h"
#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

template <typename... Fields>
HRESULT StoreScalar(FlexView& view, FlexType type, Fields... fields) {
  return NoThrow([&] { return FlexStore(view, type, FlexBytesOf(std::array{fields...})); });
}

// Each conversion takes a number of the stored type, and gives nothing for an overflow.

constexpr auto kToI32 = []<typename T>(T number) -> std::optional<std::int32_t> {
  using Limits = std::numeric_limits<std::int32_t>;
  if constexpr (std::is_floating_point_v<T>) {
    const double exact = number;
    if (exact >= Limits::min() && exact <= Limits::max()) return static_cast<std::int32_t>(exact);
  } else if (std::in_range<std::int32_t>(number)) {
    return static_cast<std::int32_t>(number);
  }
  return std::nullopt;
};

constexpr auto kToI64 = []<typename T>(T number) -> std::optional<std::int64_t> {
  if constexpr (std::is_floating_point_v<T>) {
    return kToI32(number);
  } else {
    return static_cast<std::int64_t>(number);
  }
};

constexpr auto kToUnsigned = []<typename T>(T number) -> std::optional<std::uint64_t> {
  constexpr double kFloatLimit = 0x1p32;
  if constexpr (std::is_floating_point_v<T>) {
    if (!(number >= 0 && number < kFloatLimit)) return std::nullopt;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (number < 0) return std::nullopt;
  }
  return static_cast<std::uint64_t>(number);
};

constexpr auto kToDouble = [](auto number) { return std::optional(static_cast<double>(number)); };

template <typename T, typename Conversion>
HRESULT GetNumber(const FlexView& view, T* value, Conversion convert) {
  if (value == nullptr) return E_INVALIDARG;
  if (!view.bound()) return E_FAIL;
  const auto deliver = [&](auto number) {
    const auto converted = convert(number);
    *value = static_cast<T>(converted.value_or(0));
    return converted ? S_OK : DISP_E_OVERFLOW;
  };
  ByteReader data(view.Data());
  switch (view.Type()) {
    case FlexType::kI8:
      return deliver(data.Read<std::int8_t>());
    case FlexType::kU8:
      return deliver(data.Read<std::uint8_t>());
    case FlexType::kI16:
      return deliver(data.Read<std::int16_t>());
    case FlexType::kU16:
      return deliver(data.Read<std::uint16_t>());
    case FlexType::kI32:
      return deliver(data.Read<std::int32_t>());
    case FlexType::kU32:
      return deliver(data.Read<std::uint32_t>());
    case FlexType::kI64:
      return deliver(data.Read<std::int64_t>());
    case FlexType::kU64:
      return deliver(data.Read<std::uint64_t>());
    case FlexType::kSingle:
      return deliver(data.Read<float>());
    case FlexType::kDouble:
      return deliver(data.Read<double>());
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

template <typename Stored, typename T>
HRESULT ReadComplex(ByteReader data, T* real, T* imaginary) {
  *real = static_cast<T>(data.Read<Stored>());
  *imaginary = static_cast<T>(data.Read<Stored>());
  return S_OK;
}

template <typename T>
HRESULT GetComplex(const FlexView& view, T* real, T* imaginary) {
  if (real == nullptr || imaginary == nullptr) return E_INVALIDARG;
  const ByteReader data(view.Data());
  if (view.Type() == FlexType::kComplexSingle) return ReadComplex<float>(data, real, imaginary);
  if (view.Type() == FlexType::kComplexDouble) return ReadComplex<double>(data, real, imaginary);
  if (view.Type() == FlexType::kBytes32) return S_OK;
  const HRESULT result = GetNumber(view, real, kToDouble);
  if (Succeeded(result)) *imaginary = 0;
  return result;
}

}  // namespace

CRvFlex& CRvFlex::operator=(double value) {
  SetDouble(value);
  return *this;
}

HRESULT CRvFlex::SetBool(bool value) { return StoreScalar(view(), FlexType::kBool, value); }
HRESULT CRvFlex::SetI8(std::int8_t value) { return StoreScalar(view(), FlexType::kI8, value); }
HRESULT CRvFlex::SetU8(std::uint8_t value) { return StoreScalar(view(), FlexType::kU8, value); }
HRESULT CRvFlex::SetI16(std::int16_t value) { return StoreScalar(view(), FlexType::kI16, value); }
HRESULT CRvFlex::SetU16(std::uint16_t value) { return StoreScalar(view(), FlexType::kU16, value); }
HRESULT CRvFlex::SetI32(std::int32_t value) { return StoreScalar(view(), FlexType::kI32, value); }
HRESULT CRvFlex::SetU32(std::uint32_t value) { return StoreScalar(view(), FlexType::kU32, value); }
HRESULT CRvFlex::SetI64(std::int64_t value) { return StoreScalar(view(), FlexType::kI64, value); }
HRESULT CRvFlex::SetU64(std::uint64_t value) { return StoreScalar(view(), FlexType::kU64, value); }
HRESULT CRvFlex::SetDouble(double value) { return StoreScalar(view(), FlexType::kDouble, value); }

HRESULT CRvFlex::SetComplexSingle(float real, float imaginary) {
  return StoreScalar(view(), FlexType::kComplexSingle, real, imaginary);
}

HRESULT CRvFlex::SetComplexDouble(double real, double imaginary) {
  return StoreScalar(view(), FlexType::kComplexDouble, real, imaginary);
}

HRESULT CRvFlex::GetBool(bool* value) {
  if (value == nullptr) return E_INVALIDARG;
  if (!view().bound()) return E_FAIL;
  *value = false;
  const FlexType type = GetType();
  if (type != FlexType::kBool && type != FlexType::kBool16 && type != FlexType::kI32) {
    return DISP_E_TYPEMISMATCH;
  }
  const ByteSpan bytes = ByteReader(view().Data()).ReadBytes(FlexElementSize(type));
  *value = std::ranges::any_of(bytes, [](std::uint8_t byte) { return byte != 0; });
  return S_OK;
}

HRESULT CRvFlex::GetI32(std::int32_t* value) { return GetNumber(view(), value, kToI32); }
HRESULT CRvFlex::GetU32(std::uint32_t* value) { return GetNumber(view(), value, kToUnsigned); }
HRESULT CRvFlex::GetI64(std::int64_t* value) { return GetNumber(view(), value, kToI64); }
HRESULT CRvFlex::GetU64(std::uint64_t* value) { return GetNumber(view(), value, kToUnsigned); }
HRESULT CRvFlex::GetDouble(double* value) { return GetNumber(view(), value, kToDouble); }

HRESULT CRvFlex::GetComplexSingle(float* real, float* imaginary) {
  return GetComplex(view(), real, imaginary);
}

HRESULT CRvFlex::GetComplexDouble(double* real, double* imaginary) {
  return GetComplex(view(), real, imaginary);
}

}  // namespace jxhist
