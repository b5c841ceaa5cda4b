/*
 * Checks the two wrappers that stop C++ exceptions: NoThrow passes on a callable's HRESULT or
 * turns what it throws into a failure code, and IgnoreExceptions drops the exception.
 */
#include "values/boundary.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "jxhist/var_data.h"
#include "values/exception.h"
#include "vq/rpx/exception/exception.h"
#include "vq/rpx/mem.h"

namespace jxhist {
namespace {

template <typename E>
HRESULT ResultOfThrowing(const E& error) {
  // Throws a copy with the static type E, so that NoThrow's handlers meet the full type and not a
  // sliced base class.
  return NoThrow([&]() -> HRESULT { throw E(error); });
}

// S_FALSE is a success code, so passing it on would report a thrown error as success; NoThrow must
// answer E_FAIL instead.
struct ErrorWithSuccessCode : vq::rpx::exception::Exception {
  HRESULT ErrorCode() const override { return S_FALSE; }
};

TEST(Boundary, TurnsEveryExceptionIntoAFailure) {
  EXPECT_EQ(NoThrow([] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(ResultOfThrowing(vq::rpx::mem::BadAllocation()), E_OUTOFMEMORY);
  EXPECT_EQ(ResultOfThrowing(std::length_error("long")), E_OUTOFMEMORY);
  EXPECT_EQ(ResultOfThrowing(Exception(vq::rpx::String("Export"), E_ABORT)), E_ABORT);
  EXPECT_EQ(ResultOfThrowing(vq::rpx::exception::OutOfRange()), RPX_E_OUT_OF_RANGE);
  EXPECT_EQ(ResultOfThrowing(ErrorWithSuccessCode()), E_FAIL);
  EXPECT_EQ(ResultOfThrowing(TypeErrorException()), E_INVALIDARG);
  EXPECT_EQ(ResultOfThrowing(DeserializationErrorException()), ZELTO_E_BAD_REPLY);
  // An int shares no base class with the exceptions above, so this case needs a catch-all handler.
  EXPECT_EQ(ResultOfThrowing(7), E_FAIL);
}

TEST(Boundary, SurvivesACallbackThatThrows) {
  bool called = false;
  IgnoreExceptions([&] {
    called = true;
    throw std::runtime_error("the application's own");
  });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace jxhist
