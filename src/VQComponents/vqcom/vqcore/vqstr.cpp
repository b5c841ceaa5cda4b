#include "VQComponents/vqcom/include/vqcom/vqstr.h"

#include <algorithm>

namespace jxhist {

std::u16string WidenBytes(std::string_view text) {
  std::u16string wide(text.size(), u'\0');
  std::ranges::transform(text, wide.begin(), [](unsigned char byte) { return char16_t{byte}; });
  return wide;
}

CVQStr::CVQStr(const char* text) : VQString(text != nullptr ? text : "") {}

CVQStr::CVQStr(IVQStr* other) : VQString(std::string(other != nullptr ? View(*other) : "")) {}

CVQWStr::CVQWStr(const char* text) : VQString(WidenBytes(text != nullptr ? text : "")) {}

HRESULT CVQCStr::QueryInterface(const IID& /*iid*/, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_FAIL;
}

}  // namespace jxhist
