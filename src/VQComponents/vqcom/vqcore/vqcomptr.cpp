#include "VQComponents/vqcom/include/vqcom/vqcomptr.h"

#include "VQComponents/vqcom/include/vqcom/vqstr.h"
#include "VQComponents/vqcom/vqcore/debug.h"
#include "values/exception.h"
#include "values/text.h"

namespace jxhist {
namespace {

HRESULT Check(const char* where, HRESULT result) {
  if (Failed(result)) throw Exception(where, result);
  return result;
}

std::u16string TextOf(const char* where, IFlexData& value) {
  CVQWStr text;
  Check(where, value.GetWString(&text));
  return std::u16string(UpToTerminator(text.view()));
}

}  // namespace

IFlexData* IFlexDataPtr::operator->() const {
  VQAssert(get() != nullptr);
  return get();
}

void IFlexDataPtr::Read(ISequentialStream* stream) const {
  Check("IFlexDataPtr::Read", (*this)->Read(stream));
}

bool IFlexDataPtr::HasAttribute(const char* name) const {
  CVQCStr key(name);
  return Check("IFlexDataPtr::HasAttribute", (*this)->HasAttribute(&key)) == S_OK;
}

IFlexDataPtr IFlexDataPtr::GetAttribute(const char* name) const {
  CVQCStr key(name);
  ComPtr<IFlexData> attribute;
  const HRESULT result = (*this)->GetAttribute(&key, attribute.Put());
  Check("IFlexDataPtr::GetAttribute", result == S_FALSE ? ZELTO_E_NO_ATTRIBUTE : result);
  return IFlexDataPtr(std::move(attribute));
}

std::int32_t IFlexDataPtr::GetI32() const {
  std::int32_t number = 0;
  Check("IFlexDataPtr::GetI32", (*this)->GetI32(&number));
  return number;
}

std::u16string IFlexDataPtr::GetWString() const {
  return TextOf("IFlexDataPtr::GetWString", *operator->());
}

void IFlexDataPtr::GetWStringVector(std::vector<std::u16string>& texts) const {
  constexpr const char* kWhere = "IFlexDataPtr::GetWStringVector";
  IFlexData& array = *operator->();
  if (array.GetType() != FlexType::kArray) throw Exception(kWhere, DISP_E_TYPEMISMATCH);
  if (array.GetDimensionSize(0) == 0) return;
  if (array.GetDimensionCount() != 1) throw Exception(kWhere, E_FAIL);

  // Indexing would measure every earlier text again for each one.
  ComPtr<IFlexDataItr> element;
  Check(kWhere, array.CreateElementIterator(element.Put()));
  do {
    texts.push_back(TextOf(kWhere, *element));
  } while (Succeeded(element->Skip(1)));
}

}  // namespace jxhist
