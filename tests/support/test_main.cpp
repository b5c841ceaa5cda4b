#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

#include "support/temp_dir.h"

// Every test process has settings of its own, and the same time zone and locale on every machine.
int main(int argc, char** argv) {
  const jxhist::test::TempDir home;
  setenv("ZELTO_HOME", home.path().c_str(), 1);
  setenv("LC_ALL", "C", 1);
  setenv("TZ", "UTC0", 1);
  tzset();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
