/*
 * Checks a first-in, first-out byte stream with COM results: a read takes what is there, even if
 * that is less than asked for, and returns S_FALSE once nothing is left.
 */
#include "values/sequential_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace jxhist {
namespace {

TEST(SequentialStream, ReadsWhatWasWrittenUntilItRunsOut) {
  SequentialStream stream;
  std::string text(8, '.');
  std::uint32_t count = 0;
  EXPECT_EQ(stream.Read(text.data(), 1, nullptr), S_FALSE);
  EXPECT_EQ(stream.Write("0123456789", 10, &count), S_OK);
  EXPECT_EQ(count, 10U);

  EXPECT_EQ(stream.Read(text.data(), 4, nullptr), S_OK);
  EXPECT_EQ(text, "0123....");
  EXPECT_EQ(stream.Read(text.data(), 8, &count), S_OK);
  EXPECT_EQ(text, "456789..");
  EXPECT_EQ(stream.Read(text.data(), 8, &count), S_FALSE);
  // The empty read left count at the 6 of the read before, so a caller must go by the result and
  // not by the count.
  EXPECT_EQ(count, 6U);
}

}  // namespace
}  // namespace jxhist
