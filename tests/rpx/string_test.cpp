#include "vq/rpx/string.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vq/rpx/mem.h"

namespace vq::rpx {
namespace {

TEST(MemTest, ResizingKeepsTheBytesAndNeverFreesTheBlock) {
  void* block = mem::Malloc(4);
  std::memcpy(block, "abc", 4);
  block = mem::Realloc(block, 100'000);
  EXPECT_STREQ(static_cast<char*>(block), "abc");
  block = mem::ReallocNoThrow(block, 0);
  EXPECT_NE(block, nullptr);
  mem::Free(block);
}

TEST(StringTest, NullReadsAsEmpty) {
  const char* narrow = nullptr;
  const char16_t* wide = nullptr;
  EXPECT_STREQ(String(narrow).c_str(), "");
  EXPECT_TRUE(WString(narrow).empty());
  EXPECT_TRUE(WString(wide).empty());
  EXPECT_EQ((WString(u"a").append(wide) + wide).view(), u"a");
}

TEST(StringTest, ConvertsUpToTheFirstNul) {
  WString wide("Größe");
  EXPECT_EQ(wide.view(), u"Größe");
  wide[3] = u'\0';
  EXPECT_EQ(String(wide).view(), "Grö");
}

TEST(StringTest, AppendsPiecesOfItself) {
  WString text = u"0123456789";
  text += text;
  text.append(text.c_str() + 15).append(2, u'!');
  EXPECT_EQ(text.view(), u"0123456789012345678956789!!");
  EXPECT_EQ(text.substr(text.find(u'5', 16), 100).view(), u"56789!!");
  EXPECT_EQ(text.find(u'!', text.size()), WString::npos);
}

}  // namespace
}  // namespace vq::rpx
