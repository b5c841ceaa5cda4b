#include <limits>
#include <vector>

#include "VQComponents/vqcom/flexdata/flex_writer.h"
#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

template <typename T>
HRESULT StoreBuffer(FlexView& view, FlexType type, IVQBuffer<T>* buffer) {
  if (buffer == nullptr) return E_INVALIDARG;
  return NoThrow([&] { return FlexStoreString(view, type, FlexBytesOf(BufferContents(*buffer))); });
}

// Copies a string whose units are stored as `Stored`, each to an element of the same value.
template <typename Stored, typename T>
HRESULT CopyUnits(const FlexView& view, IVQBuffer<T>& buffer) {
  return NoThrow([&] {
    ByteReader data(view.Data());
    std::vector<T> units(data.ReadCount<std::uint32_t>(sizeof(Stored)));
    for (T& unit : units) {
      const auto stored = data.Read<Stored>();
      if constexpr (sizeof(Stored) > sizeof(T)) {
        if (stored > std::numeric_limits<std::uint8_t>::max()) return E_FAIL;
      }
      unit = static_cast<T>(stored);
    }
    return FillBuffer(buffer, units);
  });
}

template <typename T>
HRESULT GetText(const FlexView& view, IVQBuffer<T>* text) {
  if (text == nullptr) return E_INVALIDARG;
  if (view.Type() == FlexType::kString) return CopyUnits<std::uint8_t>(view, *text);
  if (view.Type() == FlexType::kWString) return CopyUnits<char16_t>(view, *text);
  return view.bound() ? DISP_E_TYPEMISMATCH : E_FAIL;
}

}  // namespace

HRESULT CRvFlex::SetString(IVQStr* text) { return StoreBuffer(view(), FlexType::kString, text); }

HRESULT CRvFlex::SetWString(IVQWStr* text) { return StoreBuffer(view(), FlexType::kWString, text); }

HRESULT CRvFlex::SetBlob(IVQBuffer<std::uint8_t>* bytes) {
  return StoreBuffer(view(), FlexType::kBlob, bytes);
}

HRESULT CRvFlex::GetString(IVQStr* text) { return GetText(view(), text); }

HRESULT CRvFlex::GetWString(IVQWStr* text) { return GetText(view(), text); }

HRESULT CRvFlex::GetBlob(IVQBuffer<std::uint8_t>* bytes) {
  if (bytes == nullptr) return E_INVALIDARG;
  if (GetType() == FlexType::kBlob) return CopyUnits<std::uint8_t>(view(), *bytes);
  return view().bound() ? DISP_E_TYPEMISMATCH : E_FAIL;
}

}  // namespace jxhist
