#pragma once

#include <gtest/gtest.h>

#include <string>

#include "jxhist/jxhist.h"

namespace jxhist::test {

// Adds a session of each kind to a fixture that starts the library.
template <typename Fixture>
class WithSessions : public Fixture {
 protected:
  WithSessions() {
    EXPECT_TRUE(NewZeltoODBCHistoricalSession(odbc_.Put()));
    EXPECT_TRUE(NewZeltoDirectSession(direct_.Put()));
  }

  ComPtr<IZeltoODBCHistoricalSession> odbc_;
  ComPtr<IZeltoDirectSession> direct_;
  const std::u16string computer_ = this->proxy_.computer();
};

}  // namespace jxhist::test
