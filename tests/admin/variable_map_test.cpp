/*
 * Checks how VariableMap expands templates: variables with an index, quotes and escapes, the
 * repeat function, and the limits on nesting and effort. The fixture fills one map, and Expand
 * turns a failure into the text of its exception, which names the place of the error, so results
 * and errors are compared alike.
 */
#include "admin/export/variable_map.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "values/exception.h"

namespace jxhist {
namespace {

class VariableMapTest : public testing::Test {
 protected:
  VariableMapTest() {
    map_.setVariable("a", "1");
    // The value holds quotes, braces and an escape, which tells a value that is copied from one
    // that is scanned.
    map_.setVariable("markup", R"("{a}"\{)");
    map_.setVariable("name", 0, "p");
    map_.setVariable("name", 1, "q");
    map_.setVariable("name", 2, "r");
  }

  // The expansion, or the place of its error.
  std::string Expand(const std::string& text) const {
    try {
      return map_.expand(text.c_str()).c_str();
    } catch (const Exception& error) {
      EXPECT_EQ(error.code(), E_INVALIDARG);
      return error.what();
    }
  }

  VariableMap map_;
};

TEST_F(VariableMapTest, ExpandsTemplates) {
  // An index is read up to its first other character, and an element that is not set is empty;
  // 4294967297 is 2^32 + 1 and would give q again if cut to 32 bits. Inside quotes a backslash is
  // plain text. The counter is matched whatever the case, from the left: ii takes the Ii of
  // tIiime. In the last case two copies make "{a}"{a}, so the second copy's quote closes the
  // first's, and only the last {a} becomes 1.
  const std::pair<const char*, const char*> cases[] = {
      {"x{a}y{A}{ a}}", "x1y11}"},
      {"{name}{name[1 ]}{name[2x] }{name[3]}{name[4294967297]}", "pqr"},
      {R"({name[{a}]}{name[2"]"]})", "qr"},
      {R"(a"{b}\"c\{b}\"\)", R"(a{b}\c{b}")"},
      {"\r\n|\"\r\n\"|\r|\\\r\n|\"{open", "\n|\r\n|\r|\r\n|{open"},
      {"{markup}", R"("{a}"\{)"},
      {R"({repeat(#,0,3,"{name[#]};")})", "p;q;r;"},
      {"{REPEAT(#, +1, 3x, [#] ) }", "[1] [2] "},
      {"{repeat(#,3,3,x)}{repeat(#,5,2,x)}{repeat(#,-2,0,#)}", "-2-1"},
      {"{repeat(#,999999,1000001,#;)}", "999999;1E+6;"},
      {"{repeat(ii,0,1,tIiime)}", "t0ime"},
      {R"x({repeat(#,0,2,\,\)",")})x", ",),,),"},
      {R"x({repeat(#,0,2,"{repeat(@,0,2,#@;)}")})x", "00;01;10;11;"},
      // A body is scanned again, with all its copies as one text.
      {"{repeat(#,0,1,{markup})}", "{a}{"},
      {R"({repeat(#,0,2,\"\{a})})", "{a}1"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Expand(text), expected) << text;
  EXPECT_TRUE(map_.expand(nullptr).empty());
}

TEST_F(VariableMapTest, NamesThePlaceOfAnError) {
  // In {repeat(#,0,3,{name[#]})} the unquoted argument is expanded before # has a number, so the
  // index is invalid. Blanks may stand before a name but not after it.
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"VariableMap::parseExpression", {"{a }", "{{a}}", "x{", "{a_b}"}},
      {"VariableMap::getVariable",
       {"{nothere}", "{}", "{name[ 1]}", "{name[-1]}", "{name[]}", "{name[1", "{name[1]x}",
        "{repeat(#,0,3,{name[#]})}"}},
      {"VariableMap::doFunction",
       {"{rep(#,0,1,x)}", "{(#,0,1,x)}", "{repeat(#,0,1)}", "{repeat(#,0,1,x,y)}",
        "{repeat(#,a,1,x)}", "{repeat(#,0,,x)}", "{repeat(#,0,1,x)", "{repeat(,0,1,x)}"}},
      {"VariableMap::readArg", {"{repeat(#,0", "{repeat(#,0,1,\"x)}"}},
  };
  for (const auto& [place, texts] : cases) {
    for (const char* text : texts) EXPECT_EQ(Expand(text), place) << text;
  }
}

TEST_F(VariableMapTest, SetsElementsOfOneVariableWhateverTheCase) {
  map_.setVariable("v", 3, "z");
  // Without an index element 0 is set. Elements 1 and 2 lie in the gap below 3 and are empty.
  map_.setVariable("V", "w");
  EXPECT_EQ(Expand(R"({repeat(#,0,4,"{v[#]};")})"), "w;;;z;");
  EXPECT_THROW(map_.setVariable("v{", "x"), Exception);
}

TEST_F(VariableMapTest, BoundsNestingAndEffort) {
  map_.setVariable("zero", "0");
  std::string nested = "0";
  for (int level = 0; level < 64; ++level) nested.insert(0, "{zero[").append("]}");
  // 64 levels are allowed, and twice in a row, so it is the depth that counts and not the sum. One
  // more level fails.
  EXPECT_EQ(Expand(nested + nested), "00");
  EXPECT_EQ(Expand("{zero[" + nested + "]}"), "VariableMap::parseExpression");

  map_.setVariable("itself", "{repeat(#,0,1,{itself})}");
  EXPECT_EQ(Expand("{repeat(#,0,1,{itself})}"), "VariableMap::parseExpression");

  std::string doubling = "x";
  // Each level doubles the text, so 60 of them would make 2^60 copies at a depth that is still
  // allowed.
  for (int level = 0; level < 60; ++level) doubling.insert(0, "{repeat(#,0,2,").append(")}");
  EXPECT_EQ(Expand(doubling), "VariableMap::expand");
  // The empty body yields no text, so the passes themselves must count as effort.
  EXPECT_EQ(Expand("{repeat(#,-9999999999,9999999999,)}"), "VariableMap::expand");
}

}  // namespace
}  // namespace jxhist
