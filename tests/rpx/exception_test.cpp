#include "vq/rpx/exception/exception.h"

#include <gmock/gmock.h>

namespace vq::rpx::exception {
namespace {

TEST(Exception, ThrowersStampTheSiteOnTheirOwnTextAndCode) {
  const struct {
    void (*thrower)(const Site&);
    const char* text;
    std::uint32_t code;
  } cases[] = {
      {ThrowBufferOverflow, "Buffer overflowed.", 0x8ABC7017},
      {ThrowDeserializationError, "Failed to deserialize.", 0x8ABC7014},
      {ThrowInvalidLocale, "Invalid locale.", 0x8ABC7024},
      {ThrowLibraryNotLoaded, "Failed to load library", 0x8ABC7021},
      {ThrowInvalidArgument, "Invalid argument(s).", 0x8ABC700F},
      {ThrowOutOfRange, "Out of range.", 0x8ABC7007},
  };
  const Site site = Site::current();
  for (const auto& c : cases) {
    try {
      c.thrower(site);
      ADD_FAILURE() << c.text;
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), c.text);
      EXPECT_EQ(error.ErrorCode(), jxhist::MakeResult(c.code));
      EXPECT_EQ(error.line(), static_cast<int>(site.line()));
      EXPECT_THAT(error.file(), testing::EndsWith("exception_test.cpp"));
    }
  }
}

}  // namespace
}  // namespace vq::rpx::exception
