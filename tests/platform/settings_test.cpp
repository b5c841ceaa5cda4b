#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace jxhist {
namespace {

TEST(Settings, DirectoryFollowsTheEnvironment) {
  setenv("HOME", "/home/ann", 1);
  setenv("XDG_CONFIG_HOME", "/config", 1);
  const std::filesystem::path home = test::HomeDir();
  EXPECT_EQ(SettingsDirectory(), home);
  setenv("ZELTO_HOME", "", 1);
  EXPECT_EQ(SettingsDirectory(), "/config/zelto");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsDirectory(), "/home/ann/.config/zelto");
  setenv("ZELTO_HOME", home.c_str(), 1);
}

TEST(Settings, ReadsIntegersFromAHandWrittenFile) {
  EXPECT_EQ(GetPrivateProfileInt("Keldrin", "Plain", 7, "zelto.ini"), 7U);
  test::WriteFile(test::HomeDir() / "zelto.ini",
                  "[Other]\nMissing=1\n[KELDRIN]\r\nplain = 250 ms\r\n  Indented=3\nnonsense\n"
                  "Plain=9\nHex=0x1F\nNegative=-1\nWord=yes\nEmpty=\n;" +
                      std::string(198, '-') + "Missing=2\nLast=010");
  const struct {
    const char* key;
    std::uint32_t value;
  } cases[] = {{"Plain", 250}, {"Indented", 3}, {"Hex", 31},    {"Negative", 0xFFFFFFFF},
               {"Word", 0},    {"Empty", 7},    {"Missing", 7}, {"Last", 10}};
  for (const auto& [key, value] : cases) {
    EXPECT_EQ(GetPrivateProfileInt("Keldrin", key, 7, "zelto.ini"), value) << key;
  }
}

TEST(Settings, ARegistryKeyIsASection) {
  test::WriteFile(test::HomeDir() / "registry.ini",
                  "[Software\\Vendral\\Common\\RPX Shared]\nicuDir = /opt/My ICU\n");
  EXPECT_EQ(ReadRegistryString(R"(SOFTWARE\Vendral\Common\RPX Shared)", "icudir"), "/opt/My ICU");
  EXPECT_EQ(ReadRegistryString(R"(Software\Vendral)", "icuDir"), std::nullopt);
}

}  // namespace
}  // namespace jxhist
