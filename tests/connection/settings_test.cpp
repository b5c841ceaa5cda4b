/*
 * Checks which settings are read anew and which keep the value found first, and how the diagnostic
 * log depends on that. The tests write zelto.ini in the test home directory and look at the
 * getters or at ZELTO.LOG there. Because values are kept, a setting has to be written before the
 * first call that reads it.
 */
#include "connection/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "connection/diagnostics.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace jxhist {
namespace {

using namespace std::chrono_literals;

void Configure(const std::string& lines) {
  test::WriteFile(test::HomeDir() / "zelto.ini", "[Keldrin]\n" + lines);
}

std::filesystem::path LogPath() { return test::HomeDir() / "ZELTO.LOG"; }

TEST(Settings, HaveDefaults) {
  EXPECT_EQ(GetMaxQueueSize(), 2500U);
  EXPECT_TRUE(GetUseTwoBuffers());
  EXPECT_EQ(GetLogPeriod(), 200ms);
  EXPECT_EQ(GetSlowLogPeriod(), 20s);
}

TEST(Settings, OnlyThePeriodsFollowLaterChanges) {
  for (const char* lines :
       {"MaxQueueSize=7\nUseTwoBuffers=0\n", "LogPeriod=5\nSlowLogPeriod=6\n"}) {
    // Reading the periods before the file changes shows that an earlier read doesn't pin them. The
    // second text names neither queue setting, yet 7 and false remain.
    GetLogPeriod();
    GetSlowLogPeriod();
    Configure(lines);
    EXPECT_EQ(GetMaxQueueSize(), 7U);
    EXPECT_FALSE(GetUseTwoBuffers());
  }
  EXPECT_EQ(GetLogPeriod(), 5ms);
  EXPECT_EQ(GetSlowLogPeriod(), 6ms);
}

TEST(Diagnostics, StayOffOnceFoundOff) {
  WriteDiagnostic("a\n");
  Configure("Diagnostics=1\n");
  WriteDiagnostic("b\n");
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST(Diagnostics, ASessionStartsWithTheFirstTextThatIsWrittenAndStaysOn) {
  test::FakeClock clock;
  Configure("Diagnostics=1\n");
  // A directory in the log's place makes the first write fail. That must not use up the session
  // header, which has to follow "earlier" once a file can be opened.
  std::filesystem::create_directory(LogPath());
  WriteDiagnosticCounters();
  std::filesystem::remove(LogPath());
  test::WriteFile(LogPath(), "earlier\r\n");

  clock.Advance(1500ms);
  Count(DiagnosticCounter::kTR);
  Count(DiagnosticCounter::kTO, -1);
  Count(DiagnosticCounter::kDS, 8);
  Count(DiagnosticCounter::kWB, 12);
  WriteDiagnosticCounters();
  Configure("Diagnostics=0\n");
  WriteDiagnostic("end\n");
  EXPECT_EQ(test::ReadFile(LogPath()),
            "earlier\r\n---Starting new diagnostic session---\r\n"
            "T=1500: TR:1 TO:-1 TLR:0 TLO:0 LR:0 LF:0 FR:0 DS:8 FBF:0 SBF:0 LPA:0 WB:12 end\r\n");
}

}  // namespace
}  // namespace jxhist
