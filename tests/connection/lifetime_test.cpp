/*
 * Checks that objects can be made only while the library is started, that its worker threads come
 * and go with it, and that the last stop waits for the last object. Starts and stops are counted,
 * so each test has to balance its own or it changes the state in which the next one begins.
 */
#include "connection/lifetime.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <system_error>

#include "connection/database_link.h"
#include "connection/library_ref.h"
#include "connection/test_master.h"
#include "values/boundary.h"
#include "values/jxdynam/thread_registry.h"

namespace jxhist::test {
namespace {

// The registered threads a started library is expected to have; this must follow any change to its
// workers.
constexpr std::size_t kWorkers = 4;

HRESULT CreateAnObject() {
  return NoThrow([] { return NewUser() ? S_OK : E_FAIL; });
}

// Sets the default for every thread the process makes later, so a test that changes it must put a
// usable size back.
void SetDefaultStackSize(std::size_t size) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, size);
  ASSERT_EQ(pthread_setattr_default_np(&attributes), 0);
  pthread_attr_destroy(&attributes);
}

TEST(LifetimeTest, ObjectsExistOnlyBetweenTheFirstStartAndTheLastStop) {
  for (int round = 0; round < 3; ++round) {
    // Must not be counted: if it were, the two starts below would be used up by the first stop and
    // CreateAnObject would fail.
    StopLibrary();  // unmatched
    EXPECT_EQ(CreateAnObject(), E_UNEXPECTED);

    StartTestLibrary();
    StartTestLibrary();
    StopLibrary();
    EXPECT_EQ(CreateAnObject(), S_OK);
    EXPECT_EQ(RegisteredThreadCount(), kWorkers);

    StopLibrary();
    EXPECT_EQ(RegisteredThreadCount(), 0u);
  }
}

TEST(LifetimeTest, TheLastStopWaitsForTheLastObject) {
  StartTestLibrary();
  TestUserPtr user = NewUser();
  const auto stopped = std::async(std::launch::async, StopLibrary);

  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(CreateAnObject(), S_OK) << "a live object may need others";
  EXPECT_EQ(RegisteredThreadCount(), kWorkers);

  // Gives up the last object, which lets the stop on the other thread finish.
  user.reset();
  stopped.wait();
  EXPECT_EQ(RegisteredThreadCount(), 0u);
}

TEST(LifetimeTest, NoThreadTakesASignalThatTheHostWaitsFor) {
  sigset_t awaited;
  sigemptyset(&awaited);
  sigaddset(&awaited, SIGTERM);
  StartTestLibrary();
  {
    const LibraryRef library;
    DatabaseLink link(library.sockets(), u".:1", u"plant");
    ASSERT_EQ(link.Connect(nullptr), S_OK);

    sigset_t before;
    // Blocked only after the start, so the workers cannot have inherited this mask. One that left
    // SIGTERM open would take it, and the default action would end the process.
    pthread_sigmask(SIG_BLOCK, &awaited, &before);
    EXPECT_FALSE(sigismember(&before, SIGTERM)) << "the caller's own mask was changed";
    kill(getpid(), SIGTERM);
  }
  StopLibrary();  // By now every thread has had its chance to end the process.

  // The signal is still pending for this thread, which shows that no other took it.
  EXPECT_EQ(sigwaitinfo(&awaited, nullptr), SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &awaited, nullptr);
}

TEST(LifetimeTest, WithoutThreadsTheLibraryIsNotStarted) {
  // No stack of 2^60 bytes can be had, so creating a thread fails. The failed start must leave the
  // library stopped and a later start possible.
  SetDefaultStackSize(std::size_t{1} << 60);
  EXPECT_THROW(StartTestLibrary(), std::system_error);
  EXPECT_EQ(CreateAnObject(), E_UNEXPECTED);

  SetDefaultStackSize(std::size_t{8} << 20);
  StartTestLibrary();
  EXPECT_EQ(CreateAnObject(), S_OK);
  StopLibrary();
  EXPECT_EQ(RegisteredThreadCount(), 0u);
}

}  // namespace
}  // namespace jxhist::test
