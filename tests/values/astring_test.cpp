/*
 * Checks AString's value semantics, its bounds errors and its two case-insensitive operations,
 * backward search and ordering.
 */
#include "jxhist/astring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace jxhist {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(AString, CopiesAreIndependentAndMayTakePartOfThemselves) {
  AString text = "a text that is too long to be " + AString("held") + " in place";
  const AString copy = text;
  // The source is the string itself, so its bytes must survive until they are copied. Position 30
  // is the "h" of "held", and npos takes the rest.
  text.assign(text, 30, AString::npos);
  EXPECT_STREQ(text.c_str(), "held in place");
  EXPECT_EQ(copy.substr(2, 4), "text");
  EXPECT_STREQ(copy.substr(copy.size()).c_str(), "");
}

TEST(AString, RefusesBadPositionsAndLengths) {
  AString text = "abc";
  // A position equal to the size is valid and gives an empty string, as tested above; 4 is one
  // past that for "abc".
  EXPECT_THAT([&] { text.substr(4, 1); },
              ThrowsMessage<std::out_of_range>(StrEq("invalid string position")));
  EXPECT_THAT([&] { text.assign("x", AString::max_size() + 1); },
              ThrowsMessage<std::length_error>(StrEq("string too long")));
  EXPECT_EQ(text, "abc");
}

TEST(AString, SearchesBackwardsIgnoringCase) {
  const AString text = "a.log.LOG";
  EXPECT_EQ(text.rfindNoCase("LOG", AString::npos, 3), 6U);
  // The second argument limits where a match may start: from 5, the match at 6 is out of reach and
  // the one at 2 is found.
  EXPECT_EQ(text.rfindNoCase("LOG", 5, 3), 2U);
  EXPECT_EQ(text.rfindNoCase("A", 0, 1), 0U);
  EXPECT_EQ(text.rfindNoCase("", 3, 0), 3U);
  EXPECT_EQ(text.rfindNoCase("X", AString::npos, 1), AString::npos);
  EXPECT_EQ(text.rfindNoCase("a.log.log.", 0, 10), AString::npos);
}

TEST(AString, OrdersAsLowerCaseThenByLength) {
  EXPECT_LT(compareNoCase("abc", "ABD"), 0);
  // The underscore (0x5F) lies between "A" (0x41) and "a" (0x61), so this holds only if letters
  // are folded to lower case.
  EXPECT_LT(compareNoCase("_", "A"), 0);
  // Bytes compare as unsigned; as a signed char, 0xC3 would be negative and sort before "z".
  EXPECT_GT(compareNoCase("\xC3\xA9", "z"), 0);
  EXPECT_EQ(compareNoCase("ABC", "abc"), 0);
  EXPECT_EQ(compareNoCase("ab", "ABC"), -1);
  EXPECT_EQ(compareNoCase("ABC", "ab"), 1);
}

}  // namespace
}  // namespace jxhist
