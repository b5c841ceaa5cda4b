#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "connection/lifetime.h"
#include "connection/stages/retry_wait.h"
#include "harness/proxy.h"
#include "harness/test_server.h"

namespace jxhist::test {

// A real server behind a proxy, for a library that the derived fixture starts. A test releases all
// its objects before it ends, because stopping the library waits for them.
class LibraryFixture : public testing::Test {
 protected:
  static constexpr std::u16string_view kDatabase = u"plant";

  LibraryFixture() { SetConnectRetryWait(std::chrono::milliseconds(50)); }
  ~LibraryFixture() override { Stop(); }

  void Stop() {
    // A reply that is still held would keep a thread of the library waiting.
    proxy_.BeginOutage();
    StopLibrary();
  }

  // \\proxy\process\trace
  std::u16string Name(std::u16string_view trace, std::u16string_view process = kDatabase) const {
    return (u"\\\\" + proxy_.computer() + u'\\').append(process).append(u"\\").append(trace);
  }

  TestServer server_;
  Proxy proxy_{server_.port()};
};

}  // namespace jxhist::test
