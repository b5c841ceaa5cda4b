/*
 * Checks TraceName, which works on names of the form \\computer\process\trace, where dots or
 * backslashes separate the trace's segments and single quotes can enclose one. Validate returns a
 * code for the first problem. The getters split a name, while GetOrigin also recovers the leading
 * parts of a malformed one. Compare and Key must agree on which names are equal, so that either
 * can be used to sort or look up names.
 */
#include "values/trace_name.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "values/text.h"

namespace jxhist {
namespace {

using testing::ElementsAre;

TEST(TraceName, ValidateNamesTheFirstProblem) {
  // One dot may end a name, but not two. Inside quotes, two quotes stand for one, so 'a'' is still
  // open at its end, whereas 'a'b has text after the closing quote.
  const struct {
    const char16_t* name;
    std::uint32_t code;
  } cases[] = {
      {uR"(\\srv\Proc_1\a.b)", 0},
      {uR"(\\.\p\'it''s'\a.)", 0},
      {u"", 0x8ABC0100},
      {uR"(\x)", 0x8ABC0100},
      {uR"(\\)", 0x8ABC0022},
      {uR"(\\\x)", 0x8ABC0101},
      {uR"(\\ srv\p\x)", 0x8ABC0023},
      {uR"(\\srv/p)", 0x8ABC0024},
      {uR"(\\srv\)", 0x8ABC0025},
      {uR"(\\srv\1p\x)", 0x8ABC0026},
      {uR"(\\srv\p.x)", 0x8ABC0026},
      {uR"(\\srv\p\)", 0x8ABC0027},
      {uR"(\\srv\\p)", 0x8ABC0102},
      {uR"(\\srv\p\..\x)", 0x8ABC0102},
      {uR"(\\srv\p\a..)", 0x8ABC0102},
      {uR"(\\srv\p\a\)", 0x8ABC0030},
      {uR"(\\srv\p\'a'')", 0x8ABC0104},
      {uR"(\\srv\p\'a'b)", 0x8ABC0028},
  };
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(TraceName::Validate(name), MakeResult(code)) << ToUtf8(name);
  }
}

TEST(TraceName, SplitsEveryForm) {
  const struct {
    const char16_t* name;
    const char* parts;
  } cases[] = {
      {uR"(\\10.0.0.1:80\Proc_1\'a.b'.c)", "10.0.0.1:80|Proc_1|'a.b'.c"},
      {uR"(\\.\p\x.)", ".|p|x."},
      {uR"(\\srv\p)", "srv|p|-"},
      {uR"(\\srv)", "srv|-|-"},
      {uR"(\\srv\p\a\)", "-|-|-"},
      {uR"(a\b)", R"(-|-|a\b)"},
      {uR"(..\..\x)", "-|-|x"},
      {uR"(\..\x)", "-|-|x"},
      {uR"(\..\..\x)", "-|-|-"},
      {u".x", "-|-|-"},
      {u"", "-|-|-"},
  };
  // The dash marks an absent part, which would otherwise look like an empty one.
  const auto shown = [](const auto& part) { return ToUtf8(part.value_or(u"-")); };
  for (const auto& [name, parts] : cases) {
    EXPECT_EQ(shown(TraceName::GetComputer(name)) + "|" + shown(TraceName::GetProcess(name)) + "|" +
                  shown(TraceName::GetTrace(name)),
              parts)
        << ToUtf8(name);
  }
}

TEST(TraceName, OriginIsWhatIsWellFormedUpToTheEndOfEachPart) {
  const struct {
    const char16_t* name;
    const char* origin;
  } cases[] = {
      {uR"(\\srv\p\a.b)", "srv|p"},
      {uR"(\\srv\p\a\)", "srv|p"},
      {uR"(\\srv\p\\a)", "srv|p"},
      {uR"(\\.\p)", ".|p"},
      {uR"(\\srv\1p\x)", "srv|"},
      {uR"(\\srv\p.x)", "srv|"},
      {uR"(\\srv\\p)", "srv|"},
      {uR"(\\srv)", "srv|"},
      {uR"(\\srv/p\x)", "|"},
      {uR"(\\ srv\p\x)", "|"},
      {uR"(a\b)", "|"},
  };
  for (const auto& [name, origin] : cases) {
    const auto [computer, process] = TraceName::GetOrigin(name);
    EXPECT_EQ(ToUtf8(computer) + "|" + ToUtf8(process), origin) << ToUtf8(name);
  }
}

TEST(TraceName, ComparesSegmentBySegment) {
  EXPECT_THAT(TraceName::Segments(uR"(\\a.b\p\'c.d'.e.)"),
              ElementsAre(u"a.b", u"p", u"'c.d'", u"e."));
  // The quote before y is not closed, so no segment is given for it.
  EXPECT_THAT(TraceName::Segments(uR"(..\x.'y)"), ElementsAre(u"..", u"x"));

  // Case, the kind of separator and the quotes around AB make no difference here, but the next
  // check shows that quotes around the single character A do.
  EXPECT_EQ(TraceName::Compare(uR"(\\SRV\proc\'AB'.c)", uR"(\\srv\PROC\ab\C)"), 0);
  EXPECT_GT(TraceName::Compare(uR"(\\srv\p\'A')", uR"(\\srv\p\a)"), 0);
  EXPECT_LT(TraceName::Compare(uR"(\\srv\p\a)", uR"(\\srv\p\a.b)"), 0);
  // Segment "a" is a prefix of "a b" and so comes first, although the dot (0x2E) is above the
  // space (0x20) in a plain comparison.
  EXPECT_LT(TraceName::Compare(u"a.z", u"a b"), 0);
}

TEST(TraceName, CompareIsAStrictWeakOrderThatKeyAgreesWith) {
  std::vector<std::u16string> names = {u""};
  for (std::size_t i = 0; names[i].size() < 6; ++i) {
    // Extends each shorter name by each character, which gives every text of up to six of them,
    // 5461 in all. Looping over the bare literal would take in its closing zero as well.
    for (const char16_t c : View(u"a'.\\")) names.push_back(names[i] + c);
  }
  std::ranges::sort(names, [](auto& a, auto& b) { return TraceName::Compare(a, b) < 0; });

  // Each run of equal names has one key, which no other run has.
  std::vector<std::u16string> firsts;
  std::set<std::u16string> keys;
  for (const auto& name : names) {
    // A new key starts a run. A name whose key belongs to an earlier run fails the check below,
    // and two keys within one run fail in the pairwise loop.
    if (keys.insert(TraceName::Key(name)).second) firsts.push_back(name);
    ASSERT_EQ(TraceName::Compare(name, firsts.back()), 0) << ToUtf8(name);
  }
  // Comparing all pairs and not just neighbours shows that the order is transitive, which sorting
  // relies on.
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      ASSERT_LT(TraceName::Compare(firsts[j], firsts[i]), 0) << ToUtf8(firsts[i]);
      ASSERT_GT(TraceName::Compare(firsts[i], firsts[j]), 0) << ToUtf8(firsts[i]);
    }
  }
}

TEST(TraceName, QuoteNarrowDoublesQuotes) {
  // The flag adds the outer quotes; inner quotes are doubled with or without it.
  EXPECT_EQ(TraceName::QuoteNarrow("it's", true), "'it''s'");
  EXPECT_EQ(TraceName::QuoteNarrow("it's", false), "it''s");
  EXPECT_EQ(TraceName::QuoteNarrow("", true), "''");
}

}  // namespace
}  // namespace jxhist
