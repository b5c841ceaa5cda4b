#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VQComponents/vqcom/include/vqcom/flex_data.h"
#include "jxhist/com_ptr.h"

namespace jxhist {

// Holds a flex value for code that works with exceptions. A failure is thrown as an Exception with
// the method's name as its place. Using an empty pointer is a programming error.
//
//   IFlexDataPtr value(MakeCom<CRvFlex>());
//   value.Read(&stream);
//   if (value.HasAttribute("Batch ID")) batch = value.GetAttribute("Batch ID").GetWString();
class IFlexDataPtr {
 public:
  IFlexDataPtr() = default;
  explicit IFlexDataPtr(ComPtr<IFlexData> value) : value_(std::move(value)) {}

  IFlexData* get() const { return value_.get(); }
  // The interface itself, whose calls return result codes.
  IFlexData* operator->() const;

  void Read(ISequentialStream* stream) const;
  bool HasAttribute(const char* name) const;
  // A view, bound for as long as this value lives. A missing one throws ZELTO_E_NO_ATTRIBUTE.
  IFlexDataPtr GetAttribute(const char* name) const;
  std::int32_t GetI32() const;

  // Texts end at their first NUL.
  std::u16string GetWString() const;
  // Appends the texts of a one-dimensional array.
  void GetWStringVector(std::vector<std::u16string>& texts) const;

 private:
  ComPtr<IFlexData> value_;
};

}  // namespace jxhist
