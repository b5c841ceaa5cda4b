#include "vq/rpx/osdep/shared_library.h"

#include <gmock/gmock.h>

#include "platform/system_error.h"
#include "vq/rpx/osdep/os_exception.h"

namespace vq::rpx::osdep {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::Property;
using testing::StrEq;
using testing::Throws;

auto IsError(const char* message, int system_error, jxhist::HRESULT code) {
  return AllOf(Property(&WinError::what, StrEq(message)),
               Property(&WinError::SystemError, system_error),
               Property(&WinError::ErrorCode, code));
}

TEST(WinErrorTest, DescribesTheLastError) {
  jxhist::SetLastError(5);
  EXPECT_THAT(WinError(),
              IsError("Permission was denied", 5, static_cast<jxhist::HRESULT>(0x80070005)));
  jxhist::SetLastError(80);
  EXPECT_THAT(WinError(), IsError("The file already exists", 80, -98));
  jxhist::SetLastError(4242);
  EXPECT_THAT(WinError(), IsError("Unknown error", 4242, 42));
}

TEST(SharedLibraryTest, AFailedLoadShowsOnlyWhenAnEntryPointIsRequired) {
  for (const char* name : {"", "libno-such-library.so"}) {
    const SharedLibrary library(name);
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetSymbol("cos", true), nullptr);
    EXPECT_THAT([&] { library.GetSymbol("cos", false); },
                Throws<WinError>(IsError("library not loaded", 9999, 42)));
  }
}

TEST(SharedLibraryTest, FindsEntryPointsInTheLibraryItWasHanded) {
  SharedLibrary library;
  SharedLibrary("libm.so.6").Swap(library);
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(library.GetSymbol("cos", false))(0), 1);
  EXPECT_EQ(library.GetSymbol("missing", true), nullptr);
  EXPECT_THAT([&] { library.GetSymbol("missing", false); },
              Throws<WinError>(AllOf(IsError("The library has no such entry point", 127, 42),
                                     Property(&WinError::file, EndsWith("shared_library.cpp")))));
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
}

}  // namespace
}  // namespace vq::rpx::osdep
