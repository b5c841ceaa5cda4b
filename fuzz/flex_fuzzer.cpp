// A flex image: it is read, walked with every getter, and edited.

#include <algorithm>
#include <array>

#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "VQComponents/vqcom/include/vqcom/vqstr.h"
#include "fuzz/support/target.h"
#include "jxhist/com_ptr.h"

namespace jxhist::fuzz {
namespace {

// Elements without data cost an image nothing, so it can have any number of them.
constexpr int kMaxVisits = 100;

// The output types are deduced from the getter's own signature, so one template serves getters
// with one output or several. The lambda holds a zeroed local for each output and passes their
// addresses.
template <typename... T>
void Get(IFlexData& value, HRESULT (IFlexData::*getter)(T*...)) {
  [&](T... outputs) { (value.*getter)(&outputs...); }(T()...);
}

void ReadEveryWay(IFlexData& value) {
  Get(value, &IFlexData::GetBool);
  Get(value, &IFlexData::GetI32);
  Get(value, &IFlexData::GetI64);
  Get(value, &IFlexData::GetU64);
  Get(value, &IFlexData::GetDouble);
  Get(value, &IFlexData::GetComplexSingle);
  Get(value, &IFlexData::GetComplexDouble);
  CVQStr text;
  value.GetString(&text);
  CVQWStr wide;
  value.GetWString(&wide);
  CRvFlex copy;
  value.GetBlob(&copy);
  value.CopyTo(&copy);

  value.GetElementCount();
  // A value without dimensions gives an index of 0 - 1 here, so the getter also meets an index
  // outside the range.
  value.GetDimensionSize(value.GetDimensionCount() - 1);
  std::array<std::uint8_t, 256> buffer;
  for (const FlexType type :
       {FlexType::kU8, FlexType::kI32, FlexType::kSingle, FlexType::kDouble}) {
    value.GetArrayData(type, buffer.size(), buffer.data());
  }
}

// Calls `visit` for the value, and for the attributes and elements below it.
void Walk(IFlexData& value, int& visits_left, void (*visit)(IFlexData&)) {
  // The budget is shared by the whole recursion, so a pass makes at most 100 visits however the
  // values nest. A value is visited after its children, when the iterators over them have gone out
  // of scope.
  --visits_left;
  for (const auto create :
       {&IFlexData::CreateAttributeIterator, &IFlexData::CreateElementIterator}) {
    ComPtr<IFlexDataItr> item;
    for (HRESULT found = (value.*create)(item.Put()); found == S_OK && visits_left > 0;
         found = item->Skip(1)) {
      Walk(*item, visits_left, visit);
    }
  }
  visit(value);
}

// Toggles one attribute and, in a value without dimensions, replaces the content with a string.
// Arrays keep their elements.
void Edit(IFlexData& value) {
  CVQCStr name("Log ID");
  CRvFlex attribute(&name);
  if (value.HasAttribute(&name) == S_OK) {
    value.RemoveAttribute(&name);
  } else {
    value.SetAttribute(&name, &attribute);
  }
  if (value.GetDimensionCount() == 0) value.SetString(&name);
}

MessageBuffer ImageOf(IFlexData& value) {
  SequentialStream stream;
  Check(value.Write(&stream) == S_OK);
  return stream.buffer();
}

HRESULT Load(IFlexData& value, ByteSpan image) {
  SequentialStream stream{MessageBuffer(image)};
  return value.Read(&stream);
}

}  // namespace

void Fuzz(ByteSpan input) {
  CRvFlex value;
  if (Failed(Load(value, input))) return;
  const MessageBuffer image = ImageOf(value);
  // The input may go on after the image: with 40 bytes of which the image takes 24, only the first
  // 24 must match what Write gives back.
  Check(std::ranges::equal(image.Bytes(), input.first(image.Size())));

  for (const auto visit : {ReadEveryWay, Edit}) {
    int visits_left = kMaxVisits;
    Walk(value, visits_left, visit);
  }
  // No edit makes an image invalid.
  CRvFlex copy;
  Check(Load(copy, ImageOf(value).Bytes()) == S_OK);
}

}  // namespace jxhist::fuzz
