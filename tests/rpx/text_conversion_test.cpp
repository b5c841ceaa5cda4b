#include "vq/rpx/osdep/text_conversion.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unicode/uvernum.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "vq/rpx/exception/exception.h"
#include "vq/rpx/osdep/os_exception.h"

namespace vq::rpx::osdep {
namespace {

using namespace std::string_view_literals;

template <typename... Arguments>
concept Widens = requires(Arguments... arguments) { AnsiToWide(arguments...); };

// The end of a range must never be taken for the name of an encoding.
static_assert(!Widens<const char*, const char*> && !Widens<char*, char*>);
static_assert(Widens<std::string, const char*>);

TEST(TextConversionTest, ConvertsTheWholeTextBothWays) {
  const struct {
    const char* encoding;
    std::string_view narrow;
    std::u16string_view wide;
  } cases[] = {
      {"", "", u""},
      {"", "plain", u"plain"},
      {"", "温度計", u"温度計"},
      {"", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"", "a\0b"sv, u"a\0b"sv},
      {"ISO-8859-1", "\xE4", u"ä"},
      {"UTF-32BE", "\0\x01\xF6\0"sv, u"\U0001F600"},
  };
  for (const auto& [encoding, narrow, wide] : cases) {
    EXPECT_EQ(AnsiToWide(narrow, encoding), wide);
    EXPECT_EQ(WideToAnsi(wide, encoding), narrow);
  }
}

TEST(TextConversionTest, WhatCannotBeConvertedBecomesAQuestionMark) {
  EXPECT_EQ(AnsiToWide("a\xFFz\xE6\xB8"), u"a?z?");
  EXPECT_EQ(WideToAnsi(u"ä\xD800z"), "ä?z");
  EXPECT_EQ(WideToAnsi(u"a温\U0001F600z", "ISO-8859-1"), "a??z");
}

TEST(TextConversionTest, PointerFormsStopAtTheLimitOrTheFirstNul) {
  const char unterminated[] = {'a', 'b'};
  EXPECT_EQ(AnsiToWide(unterminated, 2), u"ab");
  EXPECT_EQ(AnsiToWide(unterminated, unterminated + 2, ""), u"ab");
  EXPECT_EQ(AnsiToWide("a\0b", 3), u"a");
  EXPECT_EQ(AnsiToWide("abc", -1), u"abc");
  EXPECT_EQ(AnsiToWide(nullptr, 3), u"");
  EXPECT_EQ(WideToAnsi(u"a\0b"), "a");
  EXPECT_EQ(WideToAnsi(nullptr), "");
}

TEST(TextConversionTest, RefusesNullAndUnknownEncodings) {
  for (const char* encoding : {static_cast<const char*>(nullptr), "no-such-encoding"}) {
    EXPECT_THROW(AnsiToWide("a", 1, encoding), exception::InvalidLocale);
    EXPECT_THROW(WideToAnsi(u"a", encoding), exception::InvalidLocale);
  }
}

TEST(TextConversionTest, ThreadsMayRaceForTheFirstConversion) {
  std::vector<std::jthread> threads(4);
  for (auto& thread : threads) {
    thread = std::jthread([] { EXPECT_EQ(WideToAnsi(AnsiToWide("Größe")), "Größe"); });
  }
}

// Puts a library without any of ICU's entry points into the configured folder.
void PlantImpostor(const std::filesystem::path& path) {
  link_map* library = nullptr;
  ASSERT_EQ(dlinfo(dlopen("libm.so.6", RTLD_NOW), RTLD_DI_LINKMAP, &library), 0);
  std::filesystem::copy_file(library->l_name, path);
}

TEST(TextConversionTest, PrefersTheConfiguredFolderAndTriesAgainAfterAFailure) {
  const auto folder = jxhist::test::HomeDir();
  jxhist::test::WriteFile(folder / "registry.ini",
                          "[Software\\Vendral\\Common\\RPX Shared]\nicuDir=" + folder.string());
  const auto common = folder / ("libicuuc.so." U_ICU_VERSION_SHORT);
  PlantImpostor(folder / ("libicudata.so." U_ICU_VERSION_SHORT));
  PlantImpostor(common);
  EXPECT_THROW(AnsiToWide(""), WinError);
  EXPECT_THROW(WideToAnsi(u"a"), WinError);
  EXPECT_EQ(WideToAnsi(u""), "");

  // With one library missing from the folder, both come from the normal search.
  std::filesystem::remove(common);
  EXPECT_EQ(AnsiToWide("a"), u"a");
  EXPECT_EQ(WideToAnsi(u"a"), "a");
}

}  // namespace
}  // namespace vq::rpx::osdep
