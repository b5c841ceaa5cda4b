/*
 * Checks case-insensitive comparison of UTF-16 text and its conversion to and from UTF-8.
 */
#include "values/text.h"

#include <gtest/gtest.h>

namespace jxhist {
namespace {

TEST(Text, ComparesWithoutCaseEvenInTheCLocale) {
  // A program starts in the "C" locale and nothing here changes it, so folding these letters must
  // not depend on the locale.
  EXPECT_TRUE(EqualNoCase(u"Kühl-Ω-Ж", u"KÜHL-ω-ж"));
  EXPECT_TRUE(EqualNoCase(View(nullptr), u""));
  EXPECT_LT(CompareNoCase(u"_", u"A"), 0);
  EXPECT_GT(CompareNoCase(u"ab", u"A"), 0);
  EXPECT_TRUE(LessNoCase()(u"a", u"B"));
}

TEST(Text, ConvertsToAndFromUtf8WithoutLoss) {
  // The last row has surrogates in the wrong order. They form no pair, so each becomes three bytes
  // of its own, which strict UTF-8 forbids but which brings the same text back.
  const struct {
    std::u16string_view text;
    std::string_view bytes;
  } cases[] = {
      {u"", ""},
      {u"\x7F\x80\x7FF\x800", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
      {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(ToUtf8(text), bytes);
    EXPECT_EQ(FromUtf8(bytes), text);
  }
}

TEST(Text, ReplacesMalformedUtf8) {
  for (const std::string bytes : {"\x80", "\xFF", "\xC0\xAF", "\xE2\x82", "\xF4\x90\x80\x80"}) {
    // A run of malformed bytes gives one U+FFFD, not one per byte, and the valid character after
    // it is kept.
    EXPECT_EQ(FromUtf8(bytes + "x" + bytes), u"\uFFFDx\uFFFD");
  }
}

}  // namespace
}  // namespace jxhist
