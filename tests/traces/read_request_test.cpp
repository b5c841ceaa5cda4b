#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness/trace_fixture.h"
#include "traces/joined_pieces.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Enumerator = ComPtr<IZeltoTracePointEnumerator>;

Points Ramp(std::uint64_t first_time, int count) {
  Points points;
  for (int i = 0; i < count; ++i) points.push_back(Number(i, first_time + 10 * i));
  return points;
}

Point Bytes(std::size_t size, std::uint64_t time) {
  Point point{{}, time};
  point.value.SetRaw(std::string(size, 'x').data(), static_cast<std::uint32_t>(size));
  return point;
}

std::vector<HRESULT> CodesOf(const std::vector<Enumerator>& enumerators) {
  std::vector<HRESULT> codes;
  Point point;
  std::uint16_t flag = 0;
  for (const Enumerator& points : enumerators) {
    HRESULT code = S_OK;
    while (Succeeded(code = points->Next(&point.value, &point.time, &point.quality, &flag))) {
      codes.push_back(code);
    }
  }
  return codes;
}

// Of the first MetaBlock. u32 database | u32 trace | u32 metakey | u32 index
Match PageRequest(std::uint8_t index) {
  return Match([index](const Message& request) {
    return Match(RequestCode::kGetPage)(request) && request.body()[12] == index;
  });
}

class ReadRequestTest : public TraceFixture {
 protected:
  // Some 400 numbers fill a page.
  static constexpr int kThreePages = 1000;
  static constexpr std::uint64_t kTime = 1'000'000;

  // A text of three pieces, one on each page, with another value at its time.
  static Points TextAmongOthers() {
    const std::u16string long_text(5000, u'\u20AC');
    return {
        {VarData(u"a"), kTime}, {VarData(long_text.c_str()), kTime}, {VarData(u"b"), kTime + 100}};
  }

  ~ReadRequestTest() override { receiver_->kept.clear(); }

  void Open() { trace_ = OpenTrace(u"t", ComPtr<TraceReceiver>(receiver_.get())); }

  std::uint32_t Request(std::uint64_t start = 0, std::uint64_t end = 0) {
    std::uint32_t id = 0;
    EXPECT_EQ(trace_->RequestPoints(start, end, &id), S_OK);
    return id;
  }

  // The enumerators of a whole answer, whose last call is expected to bring `result`.
  std::vector<Enumerator> Ask(std::uint64_t start, std::uint64_t end, HRESULT result = S_OK) {
    const auto answered = std::ssize(receiver_->answers());
    const std::uint32_t id = Request(start, end);
    EXPECT_TRUE(receiver_->WaitForAnswers(answered + 1));
    EXPECT_EQ(receiver_->answers().back().id, id);
    EXPECT_EQ(receiver_->answers().back().result, result);
    return std::exchange(receiver_->kept, {});
  }

  // Reads the last enumerator first, since none may depend on another having been read.
  static Points Joined(const std::vector<Enumerator>& enumerators) {
    Points all;
    for (auto points = enumerators.rbegin(); points != enumerators.rend(); ++points) {
      const Points page = Drain(*points->get());
      all.insert(all.begin(), page.begin(), page.end());
    }
    return all;
  }

  ComPtr<KeepingReceiver> receiver_ = MakeCom<KeepingReceiver>();
  TestTrace trace_;
};

TEST_F(ReadRequestTest, AnEmptyTraceGetsOneAnswer) {
  Open();
  EXPECT_THAT(Ask(0, 0, ZELTO_E_NO_MORE_DATA), IsEmpty());
}

TEST_F(ReadRequestTest, KeptEnumeratorsGiveWhatAQueryGives) {
  Store(u"t", Ramp(1000, kThreePages));
  Store(u"t", Ramp(500, 100));
  Open();
  // Wherever the first page ends, some of these ranges end there.
  for (std::uint64_t end = 4800; end < 5600; end += 5) {
    ASSERT_EQ(Joined(Ask(end - 20, end)), Read(trace_, end - 20, end)) << end;
  }

  const Points expected = Read(trace_, 0, 20'000);
  const std::vector<Enumerator> pages = Ask(0, 20'000);
  trace_.Release();
  EXPECT_EQ(pages.size(), 4U);
  const Points points = Joined(pages);
  EXPECT_EQ(points, expected);
  EXPECT_EQ(WithoutBreaks(points).size(), kThreePages + 100U);
  EXPECT_EQ(points.size(), kThreePages + 102U);
  EXPECT_EQ(pages[0]->Next(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(ReadRequestTest, ALongValueAtEitherEndKeepsAllItsPieces) {
  Store(u"t", {Number(1, 10),
               Bytes(10'000, 20),
               Number(2, 30),
               {VarData("ab"), 40},
               {VarData(u"\u20AC"), 50}});
  Open();
  constexpr HRESULT kMore = ZELTO_S_PIECE_BYTES;
  constexpr HRESULT kLast = ZELTO_S_LAST_PIECE_BYTES;
  EXPECT_THAT(CodesOf(Ask(12, 15)), ElementsAre(S_OK, kMore, kMore, kLast));
  EXPECT_THAT(CodesOf(Ask(12, 20)), ElementsAre(S_OK, kMore, kMore, kLast));
  EXPECT_THAT(CodesOf(Ask(25, 30)), ElementsAre(kMore, kMore, kLast, S_OK));
  EXPECT_THAT(CodesOf(Ask(10, 10)), ElementsAre(S_OK, S_OK));
  EXPECT_THAT(CodesOf(Ask(40, 50)),
              ElementsAre(ZELTO_S_LAST_PIECE_NARROW, ZELTO_S_LAST_PIECE_WIDE));

  // Time goes back, so that the range also begins in the middle of a second MetaBlock, with the
  // later of two values at one time. That one ends with its own first record past the end.
  Store(u"t", {Bytes(10'000, 15), Bytes(10'000, 15), Number(3, 35)});
  EXPECT_THAT(CodesOf(Ask(30, 30)), ElementsAre(S_OK, S_OK, kMore, kMore, kLast, S_OK));
  EXPECT_EQ(WithPiecesJoined(Ask(30, 30)), Read(trace_, 30, 30));
}

TEST_F(ReadRequestTest, ARangeStartsWithAllPiecesOfTheValueInForceAndNoOtherValue) {
  const Points stored = TextAmongOthers();
  Store(u"t", stored);
  Store(u"u", {Number(1, kTime - 10), stored[0], stored[1], Number(2, kTime), stored[2]});
  Open();
  constexpr HRESULT kMore = ZELTO_S_PIECE_WIDE;
  constexpr HRESULT kLast = ZELTO_S_LAST_PIECE_WIDE;
  EXPECT_EQ(Ask(kTime + 1, kTime + 50).size(), 3U);
  EXPECT_THAT(CodesOf(Ask(kTime + 1, kTime + 50)), ElementsAre(kMore, kMore, kLast, kLast));
  EXPECT_EQ(WithPiecesJoined(Ask(kTime + 1, kTime + 50)), (Points{stored[1], stored[2]}));
  EXPECT_THAT(CodesOf(Ask(kTime + 50, kTime - 100)), ElementsAre(kMore, kMore, kLast));
  EXPECT_EQ(WithPiecesJoined(Ask(kTime + 50, kTime - 100)), (Points{stored[1]}));

  // Ranges forward and back, from and to each side of each stored time.
  const std::uint64_t times[] = {0,         kTime - 100, kTime - 10,  kTime - 1,  kTime,
                                 kTime + 1, kTime + 50,  kTime + 100, kTime + 101};
  for (const std::u16string_view name : {u"t", u"u"}) {
    trace_ = OpenTrace(name, ComPtr<TraceReceiver>(receiver_.get()));
    for (const std::uint64_t start : times) {
      for (const std::uint64_t end : times) {
        EXPECT_EQ(WithPiecesJoined(Ask(start, end)), Read(trace_, start, end))
            << std::string(name.begin(), name.end()) << " " << start << " to " << end;
      }
    }
  }
}

// The server does not supply the page of the text's second piece.
TEST_F(ReadRequestTest, AValueInForceThatCannotBeHadWholeIsABreak) {
  const Points stored = TextAmongOthers();
  Store(u"t", stored);
  proxy_.Fail(PageRequest(1).Always(), E_FAIL);
  Open();
  const Points forward = {Break(kTime), stored[2]};
  EXPECT_EQ(Read(trace_, kTime + 1, kTime + 50), forward);
  EXPECT_EQ(WithPiecesJoined(Ask(kTime + 1, kTime + 50)), forward);
  EXPECT_EQ(Read(trace_, kTime + 50, kTime - 100), Points{Break(kTime)});
  EXPECT_EQ(WithPiecesJoined(Ask(kTime + 50, kTime - 100)), Points{Break(kTime)});
  // A walk from the beginning meets the text's first piece, then a gap, then its last piece.
  EXPECT_EQ(WithPiecesJoined(Ask(0, 0)), Read(trace_, 0, 0));
}

// The page of the text's second piece fails once, so the walk passes over it.
TEST_F(ReadRequestTest, AValueThatGoesOnAfterAGapComesAgainWhole) {
  const Points stored = TextAmongOthers();
  Store(u"t", stored);
  proxy_.Fail(PageRequest(1), E_FAIL);
  Open();
  // The first piece was given before the gap showed.
  EXPECT_EQ(WithPiecesJoined(Ask(0, 0)),
            (Points{Break(kTime), stored[0], Break(kTime), stored[1], stored[2]}));
}

// The server does not supply the first page, so the text in force after it cannot be had whole.
// Another text follows at its time, with fewer pieces, as many or more. In the last row, the lost
// text ends on the page where the other begins.
TEST_F(ReadRequestTest, OnlyTheValueThatCannotBeHadWholeIsLeftOut) {
  proxy_.Fail(PageRequest(0).Always(), E_FAIL);
  const std::pair<std::size_t, std::size_t> lengths[] = {
      {5000, 2000}, {5000, 3000}, {5000, 6000}, {2500, 2500}};
  char16_t name[] = u"t0";
  for (const auto& [lost_length, other_length] : lengths) {
    ++name[1];
    const std::u16string lost_text(lost_length, u'\u20AC');
    const std::u16string other_text(other_length, u'\u20AC');
    const Points stored = {{VarData(lost_text.c_str()), kTime},
                           {VarData(other_text.c_str()), kTime},
                           {VarData(u"b"), kTime + 100}};
    Store(name, stored);
    trace_ = OpenTrace(name, ComPtr<TraceReceiver>(receiver_.get()));
    ASSERT_EQ(Read(trace_, 0, 0), (Points{Break(kTime), stored[1], stored[2]})) << other_length;
    for (const auto& [start, end] : {std::pair<std::uint64_t, std::uint64_t>{0, 0},
                                     {kTime, kTime},
                                     {kTime + 50, kTime - 100}}) {
      EXPECT_EQ(WithPiecesJoined(Ask(start, end)), Read(trace_, start, end))
          << lost_length << " and " << other_length << ", " << start << " to " << end;
    }
  }
}

// A mark says that the bytes before it still hold. A range that begins at the mark gives them
// first.
TEST_F(ReadRequestTest, ARangeThatBeginsAtAMarkGivesTheValueThatItHolds) {
  const Point bytes = Bytes(10'000, 10);
  const Point next{VarData("next"), 30};
  {
    const TestLogger logger = OpenLogger(u"t");
    Log(logger, {bytes});
    const VarData end_of_data = Break(0).value;
    ASSERT_EQ(logger->LogValue(&end_of_data, 20, 20, 0), S_OK);
    Log(logger, {next});
  }
  Open();
  const Point held{bytes.value, 20};
  ASSERT_EQ(Read(trace_, 25, 0), (Points{held, Break(30), next}));
  EXPECT_THAT(CodesOf(Ask(25, 0)),
              ElementsAre(ZELTO_S_PIECE_BYTES, ZELTO_S_PIECE_BYTES, ZELTO_S_LAST_PIECE_BYTES,
                          ZELTO_S_END_MARK, S_OK, ZELTO_S_LAST_PIECE_NARROW));

  const std::uint64_t times[] = {0, 10, 15, 20, 25, 30, 35};
  for (const std::uint64_t start : times) {
    for (const std::uint64_t end : times) {
      Points expected = Read(trace_, start, end);
      if (!expected.empty() && expected.front() == held) expected.insert(expected.begin(), bytes);
      EXPECT_EQ(WithPiecesJoined(Ask(start, end)), expected) << start << " to " << end;
    }
  }
}

TEST_F(ReadRequestTest, ACancelStopsItsOwnRequestAndNoOther) {
  Store(u"t", Ramp(10, kThreePages));
  Open();
  const std::vector<Enumerator> earlier = Ask(0, 0);

  receiver_->on_page = [this](std::uint32_t id) {
    trace_->CancelRequest(Request());
    trace_->CancelRequest(id);
  };
  const std::vector<Enumerator> cancelled = Ask(0, 0);
  receiver_->on_page = nullptr;

  EXPECT_EQ(Ask(0, 0).size(), 3U);
  EXPECT_EQ(receiver_->answers().size(), 3U);
  EXPECT_EQ(cancelled.size(), 1U);
  EXPECT_THAT(Joined(cancelled), IsEmpty());
  EXPECT_EQ(WithoutBreaks(Joined(earlier)), Ramp(10, kThreePages));
}

TEST_F(ReadRequestTest, ATraceReleasedInItsCallbackHearsNoMore) {
  Store(u"t", Ramp(10, kThreePages));
  Open();
  const TestTrace other = OpenTrace(u"t");
  std::atomic<bool> requested = false;
  receiver_->on_page = [&](std::uint32_t /*id*/) {
    EXPECT_TRUE(WaitUntil([&] { return requested.load(); }));
    trace_.Release();
  };
  Request();
  Request();
  std::uint32_t id = 0;
  EXPECT_EQ(other->RequestPoints(0, 0, &id), S_OK);
  requested = true;

  ASSERT_TRUE(other.receiver->WaitForAnswers());
  EXPECT_THAT(receiver_->answers(), IsEmpty());
  ASSERT_EQ(receiver_->kept.size(), 1U);
  EXPECT_FALSE(Joined(receiver_->kept).empty());
}

TEST_F(ReadRequestTest, AnExceptionFromTheReceiverLosesNoPage) {
  Store(u"t", Ramp(10, kThreePages));
  Open();
  receiver_->on_page = [](std::uint32_t /*id*/) { throw std::runtime_error("receiver"); };
  EXPECT_EQ(WithoutBreaks(Joined(Ask(0, 0))), Ramp(10, kThreePages));
}

TEST_F(ReadRequestTest, AMissingPageLeavesOneBreak) {
  Store(u"t", Ramp(10, kThreePages));
  Open();
  // The request for the second page may go out before the first has been delivered.
  proxy_.Fail(Match(RequestCode::kGetPage).Nth(2), E_FAIL);
  const std::vector<Enumerator> pages = Ask(0, 0);
  ASSERT_EQ(pages.size(), 2U);
  const Points last = Joined({pages[1]});
  ASSERT_GT(last.size(), 1U);
  EXPECT_EQ(last[0], Break(last[1].time));
  EXPECT_EQ(WithoutBreaks(last).size(), last.size() - 1);
}

TEST_F(ReadRequestTest, ALostConnectionIsNotTheEndOfTheData) {
  Store(u"t", Ramp(10, kThreePages));
  Open();
  proxy_.CutBefore(Match(RequestCode::kGetPage).Nth(2));
  EXPECT_EQ(Ask(0, 0, ZELTO_E_DISCONNECTED).size(), 1U);
}

TEST_F(ReadRequestTest, SearchesAreAnsweredInOrder) {
  Store(u"t", {Number(1, 10), Number(5, 20), Number(1, 30), Number(5, 40), Number(1, 50)});
  Open();
  std::uint32_t forward = 0;
  std::uint32_t backward = 0;
  std::uint32_t none = 0;
  trace_->RequestValue(30, Search::kForward | Search::kMaximum, &forward, 0);
  trace_->RequestValue(35, Search::kBackward | Search::kMaximum, &backward, 0);
  trace_->RequestValue(15, Search::kForward | Search::kCrossing, &none, 9);
  ASSERT_TRUE(receiver_->WaitForAnswers(3));

  const auto is = [](std::uint32_t id, HRESULT result, std::uint64_t time, std::uint32_t flags) {
    return testing::FieldsAre(id, result, true, IsEmpty(), time, flags);
  };
  EXPECT_THAT(receiver_->answers(),
              ElementsAre(is(forward, S_OK, 40, Search::kMaximum),
                          is(backward, S_OK, 20, Search::kMaximum), is(0, E_FAIL, 0, 0)));
}

}  // namespace
}  // namespace jxhist::test
