/*
 * Converts between images written as hex text and flexible values, so that tests can state both
 * input and outcome as text. WithLength completes a body, Flex and ReadInto pass the bytes through
 * a stream into a value, and HasImage writes a value out again and compares. The other helpers
 * shorten access to attributes, numbers and strings. Most record a failed expectation and go on,
 * so the caller still gets an object or a number.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "VQComponents/vqcom/include/vqcom/vqstr.h"
#include "jxhist/com_ptr.h"
#include "support/hex.h"

namespace jxhist::test {

// The I32 7 with the attribute "Log ID", the I32 42.
inline constexpr std::string_view kLogIdImage =
    "28000000 0240 1c000000 0340 10000000 0009 06000000 4c6f67204944 0003 2a000000 0003 07000000";

// `body`, a descriptor and perhaps data, behind its length field.
inline std::string WithLength(std::string_view body) {
  MessageBuffer image;
  // The length counts its own four bytes: the body "0000" has 2, so the field holds 6 and the text
  // begins with 06 00 00 00.
  const auto length = static_cast<std::uint32_t>(FromHex(body).size() + 4);
  image.Append(&length, sizeof length);
  return Hex(image) + " " + std::string(body) + " ";
}

inline HRESULT ReadInto(IFlexData& value, std::string_view image) {
  SequentialStream stream{MessageBuffer(FromHex(image))};
  return value.Read(&stream);
}

inline ComPtr<CRvFlex> Flex(std::string_view image) {
  auto value = MakeCom<CRvFlex>();
  // A failed read is recorded, but the value is returned all the same.
  EXPECT_EQ(ReadInto(*value, image), S_OK) << image;
  return value;
}

inline testing::AssertionResult HasImage(IFlexData& value, std::string_view image) {
  SequentialStream stream;
  value.Write(&stream);
  // The expected text goes through bytes and back, so its spacing and letter case do not matter.
  if (Hex(stream.buffer()) == Hex(FromHex(image))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the image is " << Hex(stream.buffer());
}

inline ComPtr<IFlexData> Attribute(IFlexData& owner, const char* name, HRESULT expected = S_OK) {
  CVQCStr key(name);
  ComPtr<IFlexData> value;
  // Tests that expect S_FALSE still use the returned object, whose getters then fail.
  EXPECT_EQ(owner.GetAttribute(&key, value.Put()), expected) << name;
  return value;
}

inline HRESULT SetAttribute(IFlexData& owner, const char* name, CRvFlex value) {
  CVQCStr key(name);
  return owner.SetAttribute(&key, &value);
}

// The value as an I32, or the failure.
inline std::int32_t I32(IFlexData& value) {
  std::int32_t number = 0;
  const HRESULT result = value.GetI32(&number);
  // Failures are negative numbers, so a test can compare them directly with the values it expects.
  return Failed(result) ? result : number;
}

// The named parameter is an lvalue, so this calls the overload above and not itself.
inline std::int32_t I32(IFlexData&& value) { return I32(value); }

inline std::string Text(IFlexData& value) {
  CVQStr text;
  EXPECT_EQ(value.GetString(&text), S_OK);
  return std::string(text.view());
}

}  // namespace jxhist::test
