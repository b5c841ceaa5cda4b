#include <gtest/gtest.h>

#include <thread>

#include "platform/event.h"
#include "platform/library_locks.h"

namespace jxhist {
namespace {

using namespace std::chrono_literals;

TEST(Event, AutoResetEndsOneWaitAndManualResetEveryWait) {
  Event automatic;
  const std::jthread setter([&] { automatic.Set(); });
  automatic.Wait();
  EXPECT_FALSE(automatic.WaitFor(0ms));

  Event manual(Event::Mode::kManualReset, true);
  EXPECT_TRUE(manual.WaitFor(0ms));
  EXPECT_TRUE(manual.WaitFor(0ms));
  manual.Reset();
  EXPECT_FALSE(manual.WaitFor(1ms));
}

TEST(LockedCounters, LoseNoChangeBetweenThreads) {
  std::uint32_t counter = 0;
  const auto count = [&] {
    for (int i = 0; i < 1000; ++i) LockedIncrement(&counter);
  };
  {
    const std::jthread other(count);
    count();
  }
  EXPECT_EQ(LockedDecrement(&counter), 1999U);
}

}  // namespace
}  // namespace jxhist
