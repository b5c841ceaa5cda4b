#include "jxsock/framing.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace jxhist::jxsock {
namespace {

constexpr std::string_view kHelloBytes =
    "4A58534B 01 01020000000000000000000000000000 0100 4B 0200 C3A9 0300 683A31";

TEST(Framing, HelloHasItsFixedLayout) {
  const auto frame = EncodeHello({{1, 2}, u"K", u"\u00E9", u"h:1"});
  ASSERT_TRUE(frame);
  EXPECT_EQ(test::Hex(*frame), test::Hex(test::FromHex(kHelloBytes)));

  const auto hello = DecodeHello(test::FromHex(kHelloBytes));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->identity, (SocketIdentity{1, 2}));
  EXPECT_TRUE(hello->kind == u"K" && hello->service == u"\u00E9" && hello->computer == u"h:1");

  EXPECT_FALSE(EncodeHello({{}, u"K", std::u16string(0x8000, u'\u00E9'), u"h"}));
}

TEST(Framing, RefusesAShortOrForeignHello) {
  const auto good = test::FromHex(kHelloBytes);
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(DecodeHello(ByteSpan(good).first(size))) << size;
  }
  for (const std::size_t magic_or_version : {0, 4}) {
    auto foreign = good;
    ++foreign[magic_or_version];
    EXPECT_FALSE(DecodeHello(foreign));
  }
}

TEST(Framing, ParsesComputerNames) {
  const auto parsed = [](std::string_view computer) {
    const auto address = ParseAddress(computer);
    return address ? address->host + " " + std::to_string(address->port) : "none";
  };
  EXPECT_EQ(parsed("plant"), "plant 7461");
  EXPECT_EQ(parsed(""), "127.0.0.1 7461");
  EXPECT_EQ(parsed(".:65535"), "127.0.0.1 65535");
  for (const char* bad : {"a:", "a:65536", "a:-1", "a:1x"}) EXPECT_EQ(parsed(bad), "none") << bad;
}

}  // namespace
}  // namespace jxhist::jxsock
