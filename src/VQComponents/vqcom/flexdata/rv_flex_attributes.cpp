#include <string_view>

#include "VQComponents/vqcom/flexdata/flex_writer.h"
#include "VQComponents/vqcom/flexdata/rv_flex_iterators.h"
#include "VQComponents/vqcom/include/vqcom/vqstr.h"

namespace jxhist {
namespace {

// Names such as "_Attributes" are the component's own, and GetAttribute does not look for them.
constexpr char kPrivateNamePrefix = '_';

// Makes `image` the payload of `entry`, or without one, of a new first entry of `owner`.
HRESULT PutPrefixEntry(FlexView& owner, ByteSpan entry, FlexType code, ByteSpan image) {
  if (!entry.empty()) return owner.Replace(FlexWholeImage(FlexPayloadOf(entry)), image);
  MessageBuffer added;
  ByteWriter(added).Write(code).WriteBytes(image);
  return owner.Replace(owner.Descriptor().first(0), added.Bytes());
}

HRESULT GiveName(FlexView& value, std::string_view name) {
  FlexView text;
  const HRESULT result = FlexStoreString(text, FlexType::kString, FlexBytesOf(name));
  if (Failed(result)) return result;
  return PutPrefixEntry(value, FlexFindPrefixEntry(value.Descriptor(), FlexPrefixKind::kName),
                        FlexType::kName, text.Block());
}

// Hands out a view of what `entry` carries; without an entry, an unbound value.
HRESULT HandOutPayload(const FlexView& owner, ByteSpan entry, IFlexData** value) {
  if (value == nullptr) return E_INVALIDARG;
  *value = nullptr;
  return NoThrow([&] {
    *value = MakeCom<CRvFlex>(owner.ViewOf(FlexPayloadOf(entry))).Detach();
    return entry.empty() ? S_FALSE : S_OK;
  });
}

HRESULT Remove(FlexView& owner, ByteSpan entries) {
  return entries.empty() ? S_OK : NoThrow([&] { return owner.Replace(entries, {}); });
}

}  // namespace

HRESULT CRvFlex::SetAttribute(IVQStr* name, IFlexData* value) {
  if (name == nullptr) return E_INVALIDARG;
  if (!view().bound()) return E_FAIL;
  return NoThrow([&] {
    CRvFlex attribute;
    HRESULT result = attribute.CopyFrom(value);
    if (Succeeded(result)) result = GiveName(attribute.view(), View(*name));
    if (Failed(result)) return result;
    return PutPrefixEntry(view(), FlexFindAttribute(view().Descriptor(), View(*name)),
                          FlexType::kAttribute, attribute.view().Block());
  });
}

HRESULT CRvFlex::HasAttribute(IVQStr* name) {
  if (name == nullptr) return E_INVALIDARG;
  return FlexFindAttribute(view().Descriptor(), View(*name)).empty() ? S_FALSE : S_OK;
}

HRESULT CRvFlex::RemoveAttribute(IVQStr* name) {
  if (name == nullptr) return E_INVALIDARG;
  const ByteSpan entry = FlexFindAttribute(view().Descriptor(), View(*name));
  return Remove(view(), entry.first(FlexEntrySize(entry)));
}

HRESULT CRvFlex::RemoveAllAttributes() {
  const ByteSpan descriptor = view().Descriptor();
  return Remove(view(), descriptor.first(descriptor.size() - view().TypeEntry().size()));
}

HRESULT CRvFlex::GetAttribute(IVQStr* name, IFlexData** value) {
  if (name == nullptr) return E_INVALIDARG;
  const std::string_view key = View(*name);
  if (key.starts_with(kPrivateNamePrefix)) return HandOutPayload(view(), {}, value);
  return HandOutPayload(view(), FlexFindAttribute(SearchedDescriptor(), key), value);
}

HRESULT CRvFlex::GetElement(FlexPrefixKind kind, IFlexData** value) {
  return HandOutPayload(view(), FlexFindPrefixEntry(SearchedDescriptor(), kind), value);
}

HRESULT CRvFlex::CreateAttributeIterator(IFlexDataItr** iterator) {
  return CreateIterator<CRvFlexAttrItr>(view(), iterator);
}

}  // namespace jxhist
