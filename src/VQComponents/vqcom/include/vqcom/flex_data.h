#pragma once

#include <cstdint>

#include "VQComponents/vqcom/include/vqcom/flex_type.h"
#include "VQComponents/vqcom/include/vqcom/vqbuffer.h"
#include "values/sequential_stream.h"

namespace jxhist {

class IFlexDataItr;

// A value that describes itself: a type, its data and named attributes.
//
// A value either owns its image or is a view into another's, as attributes and elements are. Views
// follow the edits of the image, and become unbound when what they show is removed or the owner
// goes. An unbound value answers E_FAIL to the getters; a setter gives it an image of its own.
// A value and its views belong to one thread at a time.
//
// No call throws or keeps an argument. A null argument gives E_INVALIDARG.
class IFlexData : public IUnknown {
 public:
  static constexpr IID kIid{
      0x55DF03F2, 0xAE32, 0x11D3, {0xAD, 0x4D, 0x00, 0x50, 0x04, 0x16, 0x95, 0x9D}};

  virtual HRESULT Reserved3(void*) = 0;
  virtual HRESULT Reserved4() = 0;

  // A setter changes the type if it must and keeps the attributes; an element cannot change its
  // type (E_FAIL). A getter converts between numbers, truncating toward zero. It answers
  // DISP_E_TYPEMISMATCH for a type that it cannot read, and DISP_E_OVERFLOW with the output zero.
  virtual HRESULT SetBool(bool value) = 0;
  // Reads the two booleans and kI32. Any other type gives false.
  virtual HRESULT GetBool(bool* value) = 0;
  virtual HRESULT SetI32(std::int32_t value) = 0;
  virtual HRESULT GetI32(std::int32_t* value) = 0;
  virtual HRESULT SetU32(std::uint32_t value) = 0;
  // The low 32 bits of what GetU64 gives.
  virtual HRESULT GetU32(std::uint32_t* value) = 0;
  virtual HRESULT SetI64(std::int64_t value) = 0;
  // A kU64 keeps its bits. A float overflows where it does for GetI32.
  virtual HRESULT GetI64(std::int64_t* value) = 0;
  virtual HRESULT SetU64(std::uint64_t value) = 0;
  // A negative integer of up to 32 bits wraps. A negative kI64 overflows, and so does a float that
  // is negative or not below 2^32.
  virtual HRESULT GetU64(std::uint64_t* value) = 0;
  virtual HRESULT SetDouble(double value) = 0;
  virtual HRESULT GetDouble(double* value) = 0;
  // The complex getters succeed for kBytes32 and leave the outputs alone.
  virtual HRESULT SetComplexSingle(float real, float imaginary) = 0;
  virtual HRESULT GetComplexSingle(float* real, float* imaginary) = 0;
  virtual HRESULT SetComplexDouble(double real, double imaginary) = 0;
  virtual HRESULT GetComplexDouble(double* real, double* imaginary) = 0;

  // Each string getter reads both string types, a byte for a unit of the same value. A unit that
  // no byte can hold gives E_FAIL.
  virtual HRESULT SetString(IVQStr* text) = 0;
  virtual HRESULT GetString(IVQStr* text) = 0;
  virtual HRESULT SetWString(IVQWStr* text) = 0;
  virtual HRESULT GetWString(IVQWStr* text) = 0;
  virtual HRESULT SetBlob(IVQBuffer<std::uint8_t>* bytes) = 0;
  virtual HRESULT GetBlob(IVQBuffer<std::uint8_t>* bytes) = 0;

  // These move whole images, attributes included. The receiving value owns its copy. An invalid
  // image gives E_FAIL and changes nothing, except that a failed Read leaves a kReset value. Write
  // writes an element of an array or a cluster as its type image alone, without its data.
  virtual HRESULT CopyFrom(IFlexData* source) = 0;
  virtual HRESULT CopyTo(IFlexData* destination) = 0;
  virtual HRESULT LoadFromBlob(IVQBuffer<std::uint8_t>* image) = 0;
  virtual HRESULT SaveToBlob(IVQBuffer<std::uint8_t>* image) = 0;
  virtual HRESULT Read(ISequentialStream* stream) = 0;
  virtual HRESULT Write(ISequentialStream* stream) = 0;

  // Stores the empty value of `type`. E_FAIL for kNone, containers and unknown types.
  virtual HRESULT SetType(FlexType type) = 0;
  // kNone if the value is unbound.
  virtual FlexType GetType() = 0;
  virtual HRESULT Reserved35(void*) = 0;

  // Stores an array of scalars, which lie in `elements` in storage order.
  virtual HRESULT SetArray(FlexType element_type, std::int32_t dimensions,
                           const std::uint32_t* sizes, const void* elements) = 0;
  // Copies an array's scalars as their own type, or as kI32, kSingle or kDouble. E_FAIL if this is
  // no array or they need more than `buffer_size` bytes.
  virtual HRESULT GetArrayData(FlexType target, std::uint32_t buffer_size, void* buffer) = 0;
  virtual HRESULT Reserved38(void*, void*, void*, void*) = 0;
  // A cluster has one dimension. What is no container has none, and counts as one element.
  virtual std::int32_t GetDimensionCount() = 0;
  virtual std::int32_t GetElementCount() = 0;
  // Zero for a dimension that the value does not have.
  virtual std::uint32_t GetDimensionSize(std::int32_t dimension) = 0;
  virtual HRESULT Reserved42(void*, void*) = 0;
  // An iterator on the first element. E_FAIL, with an unbound iterator, if this is no container.
  virtual HRESULT CreateElementIterator(IFlexDataItr** iterator) = 0;

  // Names ignore ASCII case. SetAttribute stores a copy, and gives E_FAIL if this value is unbound
  // or the image would nest too deeply.
  virtual HRESULT SetAttribute(IVQStr* name, IFlexData* value) = 0;
  // S_OK or S_FALSE.
  virtual HRESULT HasAttribute(IVQStr* name) = 0;
  virtual HRESULT RemoveAttribute(IVQStr* name) = 0;
  // Removes every prefix entry, the name included.
  virtual HRESULT RemoveAllAttributes() = 0;
  // A view of the attribute. S_FALSE, with an unbound value, if there is none or the name begins
  // with an underscore.
  virtual HRESULT GetAttribute(IVQStr* name, IFlexData** value) = 0;
  // A view of what the first prefix entry of `kind` carries, or S_FALSE with an unbound value.
  virtual HRESULT GetElement(FlexPrefixKind kind, IFlexData** value) = 0;
  // An iterator on the newest attribute. E_FAIL, with an unbound iterator, if there is none.
  virtual HRESULT CreateAttributeIterator(IFlexDataItr** iterator) = 0;

 protected:
  ~IFlexData() = default;
};

// A view that moves over the elements or the attributes of a value.
class IFlexDataItr : public IFlexData {
 public:
  // Returns to the first item.
  virtual HRESULT Reset() = 0;
  // Moves `count` items forward. If there is no such item, gives E_FAIL and stays.
  virtual HRESULT Skip(std::int32_t count) = 0;

 protected:
  ~IFlexDataItr() = default;
};

}  // namespace jxhist
