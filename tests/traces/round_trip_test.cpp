// Logs random values through lost requests, lost replies and changing loggers, and compares what a
// reader gets with a plain list of what was accepted. `--gtest_repeat=N --gtest_shuffle` tries new
// seeds on every repeat, and `--gtest_random_seed` brings one of them back.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "harness/trace_fixture.h"

namespace jxhist::test {
namespace {

// What the loggers of a trace have accepted.
class AcceptedValues {
 public:
  bool empty() const { return blocks_.empty(); }
  const Point& last() const { return current_->back().point; }

  void Add(const Point& point) {
    if (empty() || point.time < last().time) {
      current_ = &blocks_.emplace(point.time, Block())->second;
      next_break_ = BreakBefore::kYes;
    }
    current_->push_back({point, std::exchange(next_break_, BreakBefore::kNo)});
  }

  void ExpectBreak() { next_break_ = BreakBefore::kYes; }
  void AllowBreak() { next_break_ = std::max(next_break_, BreakBefore::kMaybe); }

  // The first difference, or nothing. With `repeats`, a value may also be stated again.
  std::string Difference(const Points& read, bool repeats) const {
    Block expected;
    for (const auto& [start, block] : blocks_) {
      expected.insert(expected.end(), block.begin(), block.end());
    }
    auto next = expected.begin();
    const Point* previous = nullptr;
    for (const Point& point : read) {
      const bool after_break = previous != nullptr && IsBreak(*previous);
      if (next != expected.end() && next->Matches(point, after_break)) {
        ++next;
      } else if (!IsBreak(point) &&
                 !(repeats && previous != nullptr && Repeats(point, *previous))) {
        return (testing::Message() << "read " << point << (after_break ? " after a break" : "")
                                   << " for " << (next != expected.end() ? next->point : Point()))
            .GetString();
      }
      previous = &point;
    }
    return next == expected.end() ? "" : "missing " + testing::PrintToString(next->point);
  }

 private:
  enum class BreakBefore { kNo, kMaybe, kYes };

  struct Entry {
    bool Matches(const Point& read, bool after_break) const {
      return break_before != (after_break ? BreakBefore::kNo : BreakBefore::kYes) && read == point;
    }

    Point point;
    BreakBefore break_before;
  };
  using Block = std::vector<Entry>;

  static bool IsBreak(const Point& point) { return point.value.tag() == VarTag::kMarker; }
  static bool Repeats(const Point& point, const Point& previous) {
    return point.time >= previous.time &&
           point == Point{previous.value, point.time, previous.quality};
  }

  // A block ends where time goes back, and readers get the blocks in the order of their starts.
  std::multimap<std::uint64_t, Block> blocks_;
  Block* current_ = nullptr;
  BreakBefore next_break_ = BreakBefore::kNo;
};

class RoundTrip : public TraceFixture, public testing::WithParamInterface<int> {
 protected:
  static constexpr std::u16string_view kTrace = u"level";
  // Numbers are multiples of it, so that they come back exactly.
  static constexpr double kQuantum = 0.25;

  RoundTrip() : TraceFixture({{"LogPeriod", 1}, {"SlowLogPeriod", 5}}) { proxy_.StopRecording(); }

  void Step() {
    const std::uint64_t action = Below(100);
    if (action < 6) {
      ReplaceLogger();
    } else if (action < 12) {
      LoseAMessage();
    } else if (action < 20) {
      AwaitStored();
    } else if (action < 24) {
      const TraceInfo info = RandomInfo();
      logger_->SetInfo(&info);
    } else if (action < 32) {
      EndData();
    } else {
      const std::uint64_t kind = Below(kKinds);
      for (auto count = 1 + Below(kind < 2 && OneIn(3) ? 250 : 4); count > 0; --count) LogOne(kind);
    }
  }

  // A logger that is released while the connection is up has sent everything.
  void ReplaceLogger() {
    if (logger_.object) {
      if (std::exchange(connection_was_cut_, false)) AwaitStored();
      logger_.Release();
      ASSERT_EQ(ReadDifference(), "");
    }
    logger_ = OpenLogger(kTrace, {.info = RandomInfo(),
                                  .limit = OneIn(2) ? 0U : 1000U,
                                  .blocking = OneIn(2),
                                  .receiver = {}});
    accepted_.ExpectBreak();
  }

  TestTrace reader_ = OpenTrace(kTrace);

 private:
  static constexpr std::uint64_t kKinds = 5;

  std::uint64_t Below(std::uint64_t bound) { return random_() % bound; }
  bool OneIn(std::uint64_t chances) { return Below(chances) == 0; }

  TraceInfo RandomInfo() {
    std::uint32_t mask = TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
    if (stepped_) mask |= TraceInfo::kStepped;
    if (OneIn(2)) mask |= TraceInfo::kQuantum;
    if (OneIn(4)) mask |= TraceInfo::kAbsoluteTimes;
    return {.mask = mask, .quantum = kQuantum, .timeType = exponent_};
  }

  // Mostly short; else about a page, where the cutting begins, or several pages.
  template <typename Char>
  std::basic_string<Char> RandomText(Char first) {
    const std::uint64_t length = !OneIn(3) ? Below(40) : OneIn(2) ? 3985 + Below(35) : Below(13000);
    std::basic_string<Char> text(length, first);
    for (Char& c : text) c = static_cast<Char>(first + static_cast<Char>(Below(26)));
    return text;
  }

  VarData RandomValue(std::uint64_t kind) {
    if (kind == 0) {
      if (OneIn(30)) return VarData::FromDouble(std::numeric_limits<double>::quiet_NaN());
      return VarData::FromDouble(kQuantum * static_cast<double>(Below(2ULL << Below(30))));
    }
    if (kind == 1) return VarData::FromBits(VarTag::kBool, Below(2));
    if (kind == 2) return VarData(RandomText('a').c_str());
    if (kind == 3) return VarData(RandomText(OneIn(2) ? u'a' : u'\u0430').c_str());
    const std::string bytes = RandomText('\0') + 'x';
    VarData value;
    value.SetRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return value;
  }

  // Moves the time on. The clock stays behind it, so that no repeat makes time go back.
  void AdvanceTime() {
    const std::uint64_t step = OneIn(8) ? 0 : Below(2ULL << Below(24));
    if (has_clock_) logger_.receiver->set_now(time_ + Below(step + 1));
    time_ += step;
  }

  bool Offer(const VarData& value) {
    const HRESULT result = logger_->LogValue(&value, time_, 0, quality_);
    if (result == ZELTO_E_DISCONNECTED) {
      accepted_.AllowBreak();
    } else if (result != ZELTO_E_QUEUE_FULL) {
      EXPECT_EQ(result, S_OK);
    }
    return result == S_OK;
  }

  std::uint64_t RoundedTime() const { return time_ - time_ % (exponent_ == 0 ? 1 : 1000); }

  // Offers values until one is accepted.
  void LogOne(std::uint64_t kind) {
    if (HasFailure()) return;
    if (OneIn(10)) quality_ = OneIn(2) ? 0 : static_cast<std::uint32_t>(random_());
    if (!has_clock_ && OneIn(60)) time_ -= Below(2ULL << Below(28));
    AdvanceTime();
    // Refusals depend on timing, and must not change what the seed does afterwards.
    const VarData value = RandomValue(kind);
    ASSERT_TRUE(WaitUntil([&] { return Offer(value); }));
    accepted_.Add({value, RoundedTime(), quality_});
  }

  void EndData() {
    LogOne(Below(kKinds));
    AdvanceTime();
    if (HasFailure() || !Offer(VarData::FromBits(VarTag::kMarker))) return;
    if (stepped_) accepted_.Add({accepted_.last().value, RoundedTime(), quality_});
    accepted_.ExpectBreak();
  }

  // Loses a request or its reply, and sometimes the first attempt to recover as well.
  void LoseAMessage() {
    const bool twice = OneIn(3);
    const std::size_t cuts = proxy_.CutCount() + (twice ? 2 : 1);
    AwaitStored();
    if (OneIn(2)) {
      proxy_.CutBefore(RequestCode::kFlushPage);
    } else {
      proxy_.CutAfter(RequestCode::kFlushPage);
    }
    if (twice) proxy_.CutAfter(RequestCode::kGetFirstLoggingPage);
    LogOne(Below(kKinds));
    ASSERT_TRUE(WaitUntil([&] { return proxy_.CutCount() >= cuts; }));
    connection_was_cut_ = true;
  }

  void AwaitStored() {
    std::string difference;
    ASSERT_TRUE(WaitUntil([&] { return (difference = ReadDifference()).empty(); })) << difference;
  }

  std::string ReadDifference() const {
    Points read;
    ComPtr<IZeltoTraceQuery> query;
    HRESULT result = reader_->CreateQuery(0, 0, kTimeoutMs, query.Put());
    for (Point point; Succeeded(result);) {
      std::uint16_t flag = 0;
      result = query->Next(&point.value, &point.time, &point.quality, &flag);
      if (Succeeded(result)) read.push_back(point);
    }
    if (result != ZELTO_E_NO_MORE_DATA) return "failure " + std::to_string(result);
    return accepted_.Difference(read, has_clock_);
  }

  std::mt19937_64 random_{static_cast<std::uint64_t>(
      GetParam() +
      (GTEST_FLAG_GET(shuffle) ? 100 * testing::UnitTest::GetInstance()->random_seed() : 0))};
  const bool stepped_ = GetParam() % 2 != 0;
  const bool has_clock_ = GetParam() / 2 % 2 != 0;
  const std::uint8_t exponent_ = OneIn(2) ? 0 : 3;

  TestLogger logger_;
  AcceptedValues accepted_;
  std::uint64_t time_ = 133'000'000'000'000'000;
  std::uint32_t quality_ = 0;
  bool connection_was_cut_ = false;
};

TEST_P(RoundTrip, EveryAcceptedValueIsReadBackOnce) {
  ReplaceLogger();
  for (int step = 0; step < 100 && !HasFailure(); ++step) Step();
  if (!HasFailure()) ReplaceLogger();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoundTrip, testing::Range(0, 8));

}  // namespace
}  // namespace jxhist::test
