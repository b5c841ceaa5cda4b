/*
 * Checks OutputFile, a buffered writer whose fopen-style mode decides whether line feeds become CR
 * LF. Errors appear as false results, either from a write or, for bytes still in the buffer, from
 * Close.
 */
#include "values/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace jxhist {
namespace {

class OutputFileTest : public testing::Test {
 protected:
  const test::TempDir folder_;
  // Built from folder_, which must therefore be declared first.
  const std::string path_ = folder_.path() / "export";
};

TEST_F(OutputFileTest, WritesLineFeedsAsCrLfOnlyInTextMode) {
  const std::pair<const char*, const char*> cases[] = {
      {"w+t", "\r\na\r\n\r\nb\r\n12345678"},
      {"w", "\r\na\r\n\r\nb\r\n12345678"},
      {"w+b", "\na\n\nb\n12345678"},
  };
  for (const auto& [mode, expected] : cases) {
    OutputFile file(path_.c_str(), mode);
    EXPECT_TRUE(file.WriteString(""));
    EXPECT_TRUE(file.WriteString("\na\n\nb"));
    EXPECT_TRUE(file.WriteByte('\n'));
    // Written from the lowest byte, this number is the text 12345678. None of its bytes is a line
    // feed, so the result is the same in each mode.
    EXPECT_TRUE(file.WriteU64(0x3837363534333231));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(test::ReadFile(path_), expected) << mode;
  }
}

TEST_F(OutputFileTest, WithoutAModeCreatesOrUpdates) {
  OutputFile file(path_.c_str(), "rb");
  EXPECT_EQ(file.IsOpen(), nullptr);
  EXPECT_FALSE(file.WriteString("lost"));

  file.Open(path_.c_str(), nullptr);
  EXPECT_STREQ(file.IsOpen(), path_.c_str());
  file.WriteString("first\n");
  // Opening without a mode keeps the contents and writes from the start: "wo" over "first" gives
  // "worst". The first text must reach the file although Close was not called before.
  file.Open(path_.c_str(), nullptr);
  file.WriteString("wo");
  file.Close();
  EXPECT_EQ(file.IsOpen(), nullptr);
  EXPECT_EQ(test::ReadFile(path_), "worst\n");
}

TEST_F(OutputFileTest, CloseReportsAFullDisk) {
  // /dev/full can be opened but fails writes for lack of space. The short text stays in the
  // buffer, so the error appears at Close; the 1 MiB text below exceeds the buffer and fails at
  // once.
  OutputFile file("/dev/full", "wb");
  EXPECT_TRUE(file.WriteString("fits the buffer"));
  EXPECT_FALSE(file.Close());

  file.Open("/dev/full", "wb");
  EXPECT_FALSE(file.WriteString(std::string(1 << 20, 'x')));
  EXPECT_FALSE(file.Close());
}

}  // namespace
}  // namespace jxhist
