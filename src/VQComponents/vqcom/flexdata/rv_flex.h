#pragma once

#include <cstdint>

#include "VQComponents/vqcom/flexdata/flex_view.h"
#include "VQComponents/vqcom/include/vqcom/flex_data.h"
#include "jxhist/implements.h"

namespace jxhist {

// A flex value, on the stack or made with MakeCom. As a blob it is its own image.
class CRvFlex : public Implements<IFlexDataItr>, public IVQBlob {
 public:
  // Without memory, a constructor leaves the value unbound.
  CRvFlex() = default;
  explicit CRvFlex(std::int32_t value) { CRvFlex::SetI32(value); }
  explicit CRvFlex(IVQStr* text) { CRvFlex::SetString(text); }
  // These two make a view of the same item, not a copy of it.
  explicit CRvFlex(const FlexView& item) : view_(item) {}
  CRvFlex(const CRvFlex& other) : CRvFlex(other.view()) {}

  CRvFlex& operator=(double value);
  // A view of an element of a cluster or a one-dimensional array; unbound if there is none.
  CRvFlex operator[](std::int32_t index) const;

  HRESULT QueryInterface(const IID& iid, void** object) override;
  std::uint32_t AddRef() override { return Implements::AddRef(); }
  std::uint32_t Release() override { return Implements::Release(); }

  // rv_flex_scalars.cpp
  HRESULT SetBool(bool value) override;
  HRESULT GetBool(bool* value) override;
  HRESULT SetI8(std::int8_t value);
  HRESULT SetI16(std::int16_t value);
  HRESULT SetU8(std::uint8_t value);
  HRESULT SetU16(std::uint16_t value);
  HRESULT SetI32(std::int32_t value) override;
  HRESULT GetI32(std::int32_t* value) override;
  HRESULT SetU32(std::uint32_t value) override;
  HRESULT GetU32(std::uint32_t* value) override;
  HRESULT SetI64(std::int64_t value) override;
  HRESULT GetI64(std::int64_t* value) override;
  HRESULT SetU64(std::uint64_t value) override;
  HRESULT GetU64(std::uint64_t* value) override;
  HRESULT SetDouble(double value) override;
  HRESULT GetDouble(double* value) override;
  HRESULT SetComplexSingle(float real, float imaginary) override;
  HRESULT GetComplexSingle(float* real, float* imaginary) override;
  HRESULT SetComplexDouble(double real, double imaginary) override;
  HRESULT GetComplexDouble(double* real, double* imaginary) override;

  // rv_flex_strings.cpp
  HRESULT SetString(IVQStr* text) override;
  HRESULT GetString(IVQStr* text) override;
  HRESULT SetWString(IVQWStr* text) override;
  HRESULT GetWString(IVQWStr* text) override;
  HRESULT SetBlob(IVQBuffer<std::uint8_t>* bytes) override;
  HRESULT GetBlob(IVQBuffer<std::uint8_t>* bytes) override;

  // rv_flex.cpp
  HRESULT CopyFrom(IFlexData* source) override;
  HRESULT CopyTo(IFlexData* destination) override;
  HRESULT LoadFromBlob(IVQBuffer<std::uint8_t>* image) override;
  HRESULT SaveToBlob(IVQBuffer<std::uint8_t>* image) override;
  HRESULT Read(ISequentialStream* stream) override;
  HRESULT Write(ISequentialStream* stream) override;
  HRESULT SetType(FlexType type) override;
  FlexType GetType() override { return view().Type(); }
  // Null for an element, whose image is not in one piece.
  const std::uint8_t* GetData() override;
  std::int32_t GetLength() override;
  // Null unless the value owns its image. Unbinds the views, whose bytes may now change. What has
  // been written is checked when the value is next used.
  std::uint8_t* GetWritableData() override { return view_.OpenBlock(); }
  // Gives the value a new image, of which only the length field is filled in.
  HRESULT SetLength(std::int32_t length, bool /*flag*/) override { return view_.Allocate(length); }

  // rv_flex_arrays.cpp
  HRESULT SetArray(FlexType element_type, std::int32_t dimensions, const std::uint32_t* sizes,
                   const void* elements) override;
  // `strings` and `values` are arrays of pointers, nested one level a dimension. The innermost
  // point to terminated narrow texts, which kWString widens, or to IFlexData.
  HRESULT SetStringArray(FlexType element_type, std::int32_t dimensions, const std::uint32_t* sizes,
                         const void* strings);
  HRESULT SetFlexArray(std::int32_t dimensions, const std::uint32_t* sizes, const void* values);
  HRESULT GetArrayData(FlexType target, std::uint32_t buffer_size, void* buffer) override;
  std::int32_t GetDimensionCount() override;
  std::int32_t GetElementCount() override;
  std::uint32_t GetDimensionSize(std::int32_t dimension) override;
  HRESULT CreateElementIterator(IFlexDataItr** iterator) override;

  // rv_flex_attributes.cpp
  HRESULT SetAttribute(IVQStr* name, IFlexData* value) override;
  HRESULT HasAttribute(IVQStr* name) override;
  HRESULT RemoveAttribute(IVQStr* name) override;
  HRESULT RemoveAllAttributes() override;
  HRESULT GetAttribute(IVQStr* name, IFlexData** value) override;
  HRESULT GetElement(FlexPrefixKind kind, IFlexData** value) override;
  HRESULT CreateAttributeIterator(IFlexDataItr** iterator) override;

  // A plain value is no iterator.
  HRESULT Reset() override { return E_FAIL; }
  HRESULT Skip(std::int32_t /*count*/) override { return E_FAIL; }

  HRESULT Reserved3(void*) override { return E_FAIL; }
  HRESULT Reserved4() override { return E_FAIL; }
  HRESULT Reserved35(void*) override { return E_FAIL; }
  HRESULT Reserved38(void*, void*, void*, void*) override { return E_FAIL; }
  HRESULT Reserved42(void*, void*) override { return E_FAIL; }
  HRESULT Reserved59(void*, void*, void*) { return E_NOTIMPL; }

 protected:
  // The view, bound to whatever a producer has written through the blob interface.
  FlexView& view() const noexcept;
  // The descriptor in which GetAttribute and GetElement search.
  virtual ByteSpan SearchedDescriptor() const { return view().Descriptor(); }

 private:
  mutable FlexView view_;
};

}  // namespace jxhist
