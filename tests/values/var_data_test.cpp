/*
 * Exercises VarData directly: typed setters and readers, truth and number values, ordering, and
 * the nested vectors, tables and dictionaries. Much of it concerns shared storage, which guts()
 * exposes: copies may share one block until a write changes the content of one of them. Several
 * tests pass a value its own content, or change it while iterators are open, to pin down how long
 * storage must live.
 */
#include "jxhist/var_data.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "jxhist/abs_time.h"

namespace jxhist {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

VarData Number(double number) { return VarData::FromDouble(number); }

// An empty list makes no call and returns a plain empty VarData, not a vector.
VarData Vector(std::initializer_list<double> numbers) {
  VarData vector;
  for (const double number : numbers) vector.SetVectorElement(vector.GetCount(), Number(number));
  return vector;
}

TEST(VarData, SettersReplaceTheWholeTypeWordAndReadersCheckTheTag) {
  // The display bit does not stop GetDouble from succeeding, but SetDouble clears it, leaving 3
  // alone.
  VarData value = VarData::FromBits(VarData::kDisplayHex | 3, 0);
  double number = 1;
  EXPECT_TRUE(value.GetDouble(&number));
  value.SetDouble(2.5);
  EXPECT_EQ(value.type_word(), 3U);
  value.SetAnsiString("a text too long to fit in place");
  EXPECT_FALSE(value.GetDouble(&number));
  EXPECT_EQ(number, 0);

  const char* text = nullptr;
  ASSERT_TRUE(value.GetAnsiString(&text));
  // The argument points at "place" inside the value's own buffer, 26 characters in. The setter
  // must copy it before letting go of the old storage, and text has to be fetched again
  // afterwards.
  value.SetAnsiString(text + 26);
  ASSERT_TRUE(value.GetAnsiString(&text));
  EXPECT_STREQ(text, "place");
  EXPECT_THROW(value.DictionaryBegin(), TypeErrorException);
}

TEST(VarData, EmptyFormsHaveNoStorageAndStillRead) {
  const char* text = nullptr;
  EXPECT_EQ(VarData("").guts(), nullptr);
  ASSERT_TRUE(VarData("").GetAnsiString(&text));
  EXPECT_STREQ(text, "");
  EXPECT_EQ(VarData(0, 0, VarData()).guts(), nullptr);

  std::uint32_t size = 9;
  // The payload 77 must not be taken for data. Since size starts at 9, the 0 checked below was
  // written by the call.
  EXPECT_EQ(VarData::FromBits(VarTag::kBlob, 77).GetDAQBlob(&size, &size, &size), nullptr);
  EXPECT_EQ(size, 0U);

  VarData dictionary = VarData::FromBits(VarTag::kDictionary);
  EXPECT_FALSE(dictionary.DictionaryBegin() != dictionary.DictionaryEnd());
  // The first insert has to create the storage that this dictionary lacks.
  dictionary.SetDictionaryValue(Number(1), Number(2));
  EXPECT_EQ(dictionary.GetCount(), 1U);
}

TEST(VarData, HoldsCellsAndBlobs) {
  VarData cell(1, 2, VarData(u"inner"));
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  // The output is the cell itself, so the inner value must survive the release of the cell that
  // held it. The count of 5 is the length of "inner".
  ASSERT_TRUE(cell.GetCell(&first, &second, &cell));
  EXPECT_EQ(std::tuple(first, second, cell.GetCount()), std::tuple(1, 2, 5U));

  // 1 x 2 x 3 is 6 bytes: five letters and the terminator, which is why the blob can be compared
  // as a C string.
  const VarData blob("abcde", 1, 2, 3);
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  EXPECT_STREQ(static_cast<const char*>(blob.GetDAQBlob(&a, &b, &c)), "abcde");
  EXPECT_EQ(std::tuple(a, b, c), std::tuple(1U, 2U, 3U));
  // 2^31 * 2^31 * 4 is 2^64, which wraps to 0 in 64 bits, so the size check must catch the
  // overflow itself.
  EXPECT_THROW(VarData("", 1U << 31, 1U << 31, 4), std::length_error);
}

TEST(VarData, TruthValueAndNumber) {
  // Truth and number can disagree. kWord with bit 40 set is true, yet its number comes from the
  // low 32 bits and is 0; "On" is true but has no digits. For kBool only the low byte counts, so
  // 0x100 is false. The kTime payload divided by 86,400,000,000,000, the nanoseconds in a day,
  // gives 1.5.
  const struct {
    VarData value;
    bool truth;
    double number;
  } cases[] = {
      {VarData::FromBits(VarTag::kMarker, 5), false, 0},
      {VarData::FromBits(VarTag::kBool, 7), true, 1},
      {VarData::FromBits(VarTag::kBool, 0x100), false, 0},
      {VarData::FromBits(VarTag::kTime, 129'600'000'000'000), true, 1.5},
      {VarData::FromBits(VarTag::kWord, 1ULL << 40), true, 0},
      {VarData::FromBits(VarTag::kInteger, ~0ULL), true, -1},
      {VarData(" +1.5E2 V"), true, 150},
      {VarData(u"-12"), true, -12},
      {VarData(u"On"), true, 0},
      {VarData("info"), false, 0},
      {VarData(vq::rpx::AbsTime(0, 3, 0x80000000, 0)), true, 3.5},
  };
  for (const auto& [value, truth, number] : cases) {
    SCOPED_TRACE(value.type_word());
    EXPECT_EQ(value.ToBool(), truth);
    EXPECT_EQ(value.ToDouble(), number);
  }
  EXPECT_FALSE(Number(kNaN).ToBool());
  EXPECT_EQ(Number(kNaN).ToI64(), 0);
  // Conversion truncates toward zero, and values beyond the range stop at the limit instead of
  // overflowing.
  EXPECT_EQ(Number(-2.9).ToI64(), -2);
  EXPECT_EQ(Number(1e30).ToI64(), std::numeric_limits<std::int64_t>::max());
}

TEST(VarData, OrdersByTagAndThenByContent) {
  const auto ascending = [] {
    return std::vector{VarData(),
                       VarData::FromBits(VarTag::kBool, 1),
                       Number(0),
                       Number(kInfinity),
                       VarData::FromBits(VarTag::kWord, 0),
                       VarData::FromBits(VarTag::kWord, 0xFFFFFFFF),
                       VarData::FromBits(VarTag::kInteger, 1),
                       VarData::FromBits(VarTag::kInteger, ~0ULL),
                       VarData(""),
                       VarData("a"),
                       VarData("b"),
                       VarData(1, 2, Number(1)),
                       VarData(1, 2, Number(2)),
                       VarData("a", 1, 1, 1),
                       VarData("b", 1, 1, 1),
                       VarData(vq::rpx::AbsTime(-1)),
                       VarData(vq::rpx::AbsTime(1)),
                       Vector({kNaN}),
                       Vector({1}),
                       Vector({1, 0})};
  };
  const auto left = ascending();
  const auto right = ascending();
  for (std::size_t i = 0; i < left.size(); ++i) {
    for (std::size_t j = 0; j < right.size(); ++j) {
      // Only the sign of Compare matters here. All 400 pairs are tried, so both directions and
      // equality are covered.
      EXPECT_TRUE((left[i].Compare(right[j]) <=> 0) == (i <=> j)) << i << " against " << j;
    }
  }
  // Here 1 comes before NaN, while the list above puts a vector holding NaN before one holding 1,
  // so do not rely on one fixed place for NaN.
  EXPECT_EQ(Number(1).Compare(Number(kNaN)), -1);
}

TEST(VarData, AValueBecomesElementZeroOfItsVector) {
  VarData value = Number(7);
  EXPECT_EQ(value.GetElement(0).tag(), VarTag::kEmpty);
  // The 7 moves to index 0, index 1 is filled with an empty value and 9 lands at 2, giving a count
  // of 3.
  value.SetVectorElement(2, Number(9));
  EXPECT_EQ(value.GetCount(), 3U);
  EXPECT_EQ(value.GetElement(0).ToDouble(), 7);
  EXPECT_EQ(value.GetElement(1).tag(), VarTag::kEmpty);
  EXPECT_EQ(value.GetElement(3).tag(), VarTag::kEmpty);
}

TEST(VarData, ATableIsClonedOnlyWhenSharedAndChanged) {
  VarData table;
  table.SetElementAt(1, 1, Number(1));
  // A raw pointer adds no owner. Keeping the row as a VarData would share it, and the next write
  // would have to clone it.
  const VarDataGuts* const row = table.GetElement(1).guts();
  table.SetElementAt(1, 2, Number(2));
  EXPECT_EQ(table.GetElement(1).guts(), row);

  VarData copy = table;
  // Writing an equal value changes nothing, so the two tables still share storage when the thread
  // starts.
  copy.SetElementAt(1, 2, Number(2));
  EXPECT_EQ(copy.guts(), table.guts());
  // Both threads now write to tables that begin with the same storage, so each must end up with
  // its own version without disturbing the other. The join has to come before copy is read.
  std::jthread writer([&copy] { copy.SetElementAt(1, 2, Number(3)); });
  table.SetElementAt(1, 1, Number(4));
  writer.join();
  EXPECT_EQ(table.GetElement(1, 2).ToDouble(), 2);
  EXPECT_EQ(copy.GetElement(1, 1).ToDouble(), 1);
  EXPECT_EQ(copy.GetElement(1, 2).ToDouble(), 3);
}

// At a cost that grew with the size of the table, this would run into the time limit.
TEST(VarData, FillsALargeTable) {
  constexpr std::uint32_t kRows = 200'000;
  VarData table;
  // Cloning at each step would copy about 200,000^2 / 2, or 20 billion, rows in total.
  for (std::uint32_t row = 0; row < kRows; ++row) table.SetElementAt(row, 1, Number(row));
  EXPECT_EQ(table.GetElement(kRows - 1, 1).ToDouble(), kRows - 1);
}

TEST(VarData, DictionaryReplacesEqualKeysAndKeepsThemInOrder) {
  VarData dictionary = VarData::NewDictionary();
  double turn = 0;
  // NaN counts as equal to itself as a key, so the fifth insert replaces the second. Keys NaN, 1
  // and 2 end up with turns 4, 2 and 3, in that order.
  for (const double key : {2.0, kNaN, 1.0, 2.0, kNaN}) {
    dictionary.SetDictionaryValue(Number(key), Number(turn++));
  }
  // Both iterators are taken before the changes and must keep the old entries alive: the loop
  // below sees neither key 3 nor the effect of Clear.
  auto entry = dictionary.DictionaryBegin();
  const auto end = dictionary.DictionaryEnd();
  dictionary.SetDictionaryValue(Number(3), Number(5));
  dictionary.Clear();

  std::vector<double> values;
  for (; entry != end; ++entry) values.push_back(entry.Value()->ToDouble());
  EXPECT_EQ(values, (std::vector<double>{4, 2, 3}));
}

TEST(VarData, ADictionaryStoredInItselfIsACopy) {
  VarData dictionary = VarData::NewDictionary();
  dictionary.SetDictionaryValue(VarData("a"), Number(1.5));
  // The stored value is the dictionary as it was before this insert, holding only a. A real
  // self-reference would make the text conversion below recurse without end.
  dictionary.SetDictionaryValue(VarData("b"), dictionary);
  dictionary.ChangeType(VarTag::kAnsiString);
  const char* text = nullptr;
  ASSERT_TRUE(dictionary.GetAnsiString(&text));
  EXPECT_STREQ(text, "{a: 1.5, b: {a: 1.5}}");
}

}  // namespace
}  // namespace jxhist
