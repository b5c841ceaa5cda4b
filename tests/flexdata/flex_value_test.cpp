/*
 * Checks how single values are set, converted and read. The first test writes one value through
 * the setters and compares the images. The others mostly go the opposite way: they read images and
 * ask for the content as various types, expecting a converted value, an overflow or a type
 * mismatch. Failing getters are also checked for what they leave in the caller's variable.
 */
#include <functional>
#include <optional>

#include "flexdata/flex_support.h"

namespace jxhist::test {
namespace {

TEST(FlexValue, SettersWriteTheirImages) {
  CVQStr narrow("abc");
  CVQWStr wide("ab");
  const std::uint32_t three[] = {3};
  // The flex array passes a dimension count of 1 and so uses only the 2. The string arrays use
  // both numbers, for two rows of one string each.
  const std::uint32_t two_by_one[] = {2, 1};
  const std::uint8_t bytes[] = {1, 2, 3};
  const char* first[] = {"a"};
  const char* second[] = {"bc"};
  // Strings are passed as a table of rows: rows[0][0] is "a" and rows[1][0] is "bc".
  const void* rows[] = {first, second};
  CRvFlex seven(7);
  // The same object may appear twice, as each element receives its own copy of the image.
  IFlexData* values[] = {&seven, &seven};

  CRvFlex v;
  // All cases share `v`, so each setter must fully replace a value of another type. Order matters
  // for SetType: it follows a setter of the same type for kString and kI32 and must still clear
  // the data, so -2 becomes 0. In the blob, the first 10 is the byte count and the second is the
  // length field of the image inside.
  const std::pair<std::function<HRESULT()>, const char*> cases[] = {
      {[&] { return v.SetBool(true); }, "0201 0100"},
      {[&] { return v.SetI8(-2); }, "0001 fe00"},
      {[&] { return v.SetU8(5); }, "0101 0500"},
      {[&] { return v.SetI16(-2); }, "0002 feff"},
      {[&] { return v.SetU16(5); }, "0102 0500"},
      {[&] { return v.SetU32(5); }, "0103 05000000"},
      {[&] { return v.SetI64(-2); }, "0004 feffffffffffffff"},
      {[&] { return v.SetU64(5); }, "0104 0500000000000000"},
      {[&] { return v.SetDouble(1); }, "0204 000000000000f03f"},
      {[&] { return v.SetComplexSingle(1, 2); }, "0304 0000803f 00000040"},
      {[&] { return v.SetComplexDouble(1, 2); }, "0105 000000000000f03f 0000000000000040"},
      {[&] { return v.SetString(&narrow); }, "0009 03000000 616263 00"},
      {[&] { return v.SetType(FlexType::kString); }, "0009 00000000"},
      {[&] { return v.SetWString(&wide); }, "000a 02000000 6100 6200"},
      {[&] { return v.SetBlob(&seven); }, "0109 0a000000 0a000000 0003 07000000"},
      {[&] { return v.SetType(FlexType::kNestedValue); }, "0209 08000000 0002 0000"},
      {[&] { return v.SetType(FlexType::kNestedType); }, "0309 06000000 0002"},
      {[&] { return v.SetArray(FlexType::kU8, 1, three, bytes); },
       "0008 0100 06000000 0101 03000000 010203 00"},
      {[&] { return v.SetStringArray(FlexType::kString, 2, two_by_one, rows); },
       "0008 0200 06000000 0009 02000000 01000000 01000000 6100 02000000 6263"},
      {[&] { return v.SetStringArray(FlexType::kWString, 2, two_by_one, rows); },
       "0008 0200 06000000 000a 02000000 01000000 01000000 6100 02000000 6200 6300"},
      {[&] { return v.SetFlexArray(1, two_by_one, values); },
       "0008 0100 06000000 0209 02000000 0a000000 0003 07000000 0a000000 0003 07000000"},
      {[&] { return v.SetI32(-2); }, "0003 feffffff"},
      {[&] { return v.SetType(FlexType::kI32); }, "0003 00000000"},
  };
  for (const auto& [set, body] : cases) {
    EXPECT_EQ(set(), S_OK) << body;
    EXPECT_TRUE(HasImage(v, WithLength(body)));
  }
  // SetType must turn down codes that it cannot give an empty value, and not store them.
  for (const unsigned code : {0x0000, 0x0700, 0x0800, 0x0801, 0x0905, 0x0B00, 0x4302}) {
    EXPECT_EQ(v.SetType(static_cast<FlexType>(code)), E_FAIL) << code;
  }
}

// Nothing stands for an overflow.
template <typename T>
std::optional<T> Get(IFlexData& value, HRESULT (IFlexData::*get)(T*)) {
  // Starts at a number other than zero, so the check below proves that an overflow clears the
  // variable.
  T number = 99;
  const HRESULT result = (value.*get)(&number);
  if (result == S_OK) return number;
  EXPECT_EQ(result, DISP_E_OVERFLOW);
  EXPECT_EQ(number, T{});
  return std::nullopt;
}

TEST(FlexValue, IntegerGettersConvertOrOverflow) {
  constexpr auto kOver = std::nullopt;
  // The rules depend on the source. An I8 of -1 becomes the greatest unsigned number, but an I64
  // of -1 overflows there. The I64 0x100000005 is too large for an I32, while U32 keeps its lower
  // half, 5. Floating-point numbers are held to 32-bit limits even for 64-bit targets and are
  // checked before the fraction is cut: 2^31 - 0.5 overflows I32 although it would be cut to
  // INT32_MAX, and -0.5 overflows U32.
  const struct {
    const char* body;
    std::optional<std::int32_t> i32;
    std::optional<std::uint32_t> u32;
    std::optional<std::int64_t> i64;
    std::optional<std::uint64_t> u64;
  } cases[] = {
      {"0001 ff00", -1, UINT32_MAX, -1, UINT64_MAX},
      {"0102 ffff", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
      {"0103 00000080", kOver, 0x80000000, 0x80000000, 0x80000000},
      {"0004 ffffffffffffffff", -1, kOver, -1, kOver},
      {"0004 0500000001000000", kOver, 5, 0x100000005, 0x100000005},
      {"0104 ffffffffffffffff", kOver, UINT32_MAX, -1, UINT64_MAX},
      {"0204 0000c0ffffffdf41", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {"0204 0000e0ffffffdf41", kOver, INT32_MAX, kOver, INT32_MAX},  // 2^31 - 0.5
      {"0204 000000000000e0bf", 0, kOver, 0, kOver},                  // -0.5
      {"0203 0000004f", kOver, 0x80000000, kOver, 0x80000000},        // 2^31
      {"0203 0000804f", kOver, kOver, kOver, kOver},                  // 2^32
      {"0204 000000000000f87f", kOver, kOver, kOver, kOver},          // NaN
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto value = Flex(WithLength(c.body));
    // An empty optional in the table matches only DISP_E_OVERFLOW, since Get reports any other
    // failure itself.
    EXPECT_EQ(Get(*value, &IFlexData::GetI32), c.i32);
    EXPECT_EQ(Get(*value, &IFlexData::GetU32), c.u32);
    EXPECT_EQ(Get(*value, &IFlexData::GetI64), c.i64);
    EXPECT_EQ(Get(*value, &IFlexData::GetU64), c.u64);
  }
}

TEST(FlexValue, OtherGettersReadOnlyTheirTypes) {
  bool flag = false;
  // The only bit set is in the second byte, so looking at the first byte alone would give false.
  EXPECT_EQ(Flex("08000000 0202 0001")->GetBool(&flag), S_OK);
  EXPECT_TRUE(flag);
  EXPECT_EQ(Flex("08000000 0101 0100")->GetBool(&flag), DISP_E_TYPEMISMATCH);
  // The flag was true before the call, so a type mismatch clears the result.
  EXPECT_FALSE(flag);
  EXPECT_EQ(I32(*Flex("08000000 0201 0100")), DISP_E_TYPEMISMATCH);
  // A value that holds nothing fails with E_FAIL, and not with a type mismatch.
  EXPECT_EQ(I32(CRvFlex()), E_FAIL);

  std::pair<double, double> z;
  EXPECT_EQ(Flex("0e000000 0304 0000803f 00000040")->GetComplexDouble(&z.first, &z.second), S_OK);
  EXPECT_EQ(z, std::pair(1.0, 2.0));
  EXPECT_EQ(CRvFlex(7).GetComplexDouble(&z.first, &z.second), S_OK);
  // A real number has the imaginary part 0, which must be written over the 2.0 left by the call
  // before.
  EXPECT_EQ(z, std::pair(7.0, 0.0));

  CVQWStr wide;
  // Bytes and wide units match one to one here: the byte E9 becomes U+00E9, and the conversion
  // below takes it back.
  EXPECT_EQ(Flex(WithLength("0009 03000000 61e962 00"))->GetWString(&wide), S_OK);
  EXPECT_EQ(wide.view(), u"a\u00E9b");
  EXPECT_EQ(CRvFlex(7).GetWString(&wide), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Text(*Flex(WithLength("000a 02000000 6100 e900"))), "a\xE9");
  CVQStr narrow;
  // U+20AC does not fit into one byte. The conversion fails and puts no substitute in its place.
  EXPECT_EQ(Flex(WithLength("000a 01000000 ac20"))->GetString(&narrow), E_FAIL);

  CRvFlex blob;
  EXPECT_EQ(Flex(WithLength("0109 08000000 08000000 0101 0500"))->GetBlob(&blob), S_OK);
  EXPECT_EQ(I32(blob), 5);
  EXPECT_EQ(CRvFlex(&narrow).GetBlob(&blob), DISP_E_TYPEMISMATCH);
}

TEST(FlexValue, ArrayDataIsCopiedOrConverted) {
  const auto array = Flex(WithLength("0008 0200 06000000 0001 01000000 03000000 01ff03 00"));
  EXPECT_EQ(array->GetDimensionCount(), 2);
  // Dimensions are counted from 0: this array has the sizes 1 and 3, and an index past the last
  // gives 0.
  EXPECT_EQ(array->GetDimensionSize(1), 3U);
  EXPECT_EQ(array->GetDimensionSize(2), 0U);
  // A single index finds no element in an array of two dimensions.
  EXPECT_EQ((*array)[0].GetType(), FlexType::kNone);

  // Three I8 elements need 3 x 4 = 12 bytes as I32 or as single floats, so 11 is refused. For I16
  // the size would be right, but that conversion is not offered.
  const std::tuple<FlexType, std::uint32_t, HRESULT, const char*> cases[] = {
      {FlexType::kI8, 3, S_OK, "01ff03"},
      {FlexType::kI32, 12, S_OK, "01000000 ffffffff 03000000"},
      {FlexType::kSingle, 12, S_OK, "0000803f 000080bf 00004040"},
      {FlexType::kI32, 11, E_FAIL, "00000000 00000000 000000"},
      {FlexType::kI16, 6, DISP_E_TYPEMISMATCH, "0000 0000 0000"},
  };
  for (const auto& [target, size, result, bytes] : cases) {
    // The buffer starts as zeros, so the rows that fail show that no element was written before
    // the refusal.
    std::vector<std::uint8_t> buffer(size);
    EXPECT_EQ(array->GetArrayData(target, size, buffer.data()), result);
    EXPECT_EQ(buffer, FromHex(bytes));
  }
}

}  // namespace
}  // namespace jxhist::test
