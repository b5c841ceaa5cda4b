/*
 * Checks that registrations of a thread handle are counted, since the system may give a new thread
 * the handle of one that has ended.
 */
#include "values/jxdynam/thread_registry.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace jxhist {
namespace {

TEST(ThreadRegistry, KeepsAThreadThatReusesTheHandleOfOneThatStopped) {
  const ThreadHandle handle = pthread_self();
  RegisterThreadHandle(handle);
  RegisterThreadHandle(handle);
  UnregisterThreadHandle(handle, {});
  EXPECT_EQ(RegisteredThreadCount(), 1U);
  UnregisterThreadHandle(handle, {});
  // With no registration left, a further call must change nothing.
  UnregisterThreadHandle(handle, {});
  EXPECT_EQ(RegisteredThreadCount(), 0U);
}

}  // namespace
}  // namespace jxhist
