#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "harness/editor_fixture.h"

namespace jxhist::test {
namespace {

constexpr std::u16string_view kTrace = u"level";

// The numbers from 1 to 5000, each at ten times itself. About 440 fill a page, so they take twelve.
constexpr std::size_t kValues = 5000;

Points Ramp() {
  Points points;
  for (std::size_t i = 1; i <= kValues; ++i) {
    points.push_back(Number(static_cast<double>(i), i * 10));
  }
  return points;
}

// What a read takes of the first page before the trace goes.
constexpr std::size_t kReadBefore = 100;

Points Take(IZeltoTraceQuery& query, std::size_t count) {
  Points points(count);
  std::uint16_t flag = 0;
  for (Point& point : points) {
    EXPECT_EQ(query.Next(&point.value, &point.time, &point.quality, &flag), S_OK);
  }
  return points;
}

void Append(Points& points, const Points& more) {
  points.insert(points.end(), more.begin(), more.end());
}

// Runs the test's code on the read thread after each page of points.
class PageReceiver : public TraceReceiver {
 public:
  void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) override {
    TraceReceiver::OnPoints(id, result, points);
    if (points != nullptr && on_page) on_page();
  }

  std::function<void()> on_page;
};

// A trace leaves its name while it is read, and the server no longer has the pages that the read
// has yet to take, even where it keeps them under another name.
class RemovedTraceTest : public EditorFixture, public testing::WithParamInterface<Removal> {
 protected:
  RemovedTraceTest() { Store(kTrace, Ramp(), {.limit = 1 << 16, .blocking = true}); }

  HRESULT Remove() const { return EditorFixture::Remove(GetParam(), kTrace); }

  // The read ended with a failure, and this is what it gave before.
  static void ExpectCutShort(const Points& read) {
    const Points values = WithoutBreaks(read);
    EXPECT_GE(values.size(), kReadBefore);
    EXPECT_LT(values.size(), kValues);
    const Points all = Ramp();
    EXPECT_TRUE(std::equal(values.begin(), values.end(), all.begin()));
  }
};

TEST_P(RemovedTraceTest, EveryQueryThatLosesItsPagesFails) {
  const TestTrace trace = OpenTrace(kTrace);
  ComPtr<IZeltoTraceQuery> queries[2];
  Points read[2];
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(trace->CreateQuery(0, 0, kTimeoutMs, queries[i].Put()), S_OK);
    read[i] = Take(*queries[i], kReadBefore);
  }
  ASSERT_EQ(Remove(), S_OK);

  // The first asks for pages that are gone.
  Append(read[0], Drain(*queries[0], ZELTO_E_READ_FAILED));
  ExpectCutShort(read[0]);
  // A new query learns that the trace has changed, and finds it empty. The second then goes on
  // from a page that the trace no longer lists.
  EXPECT_EQ(Read(trace), Points());
  Append(read[1], Drain(*queries[1], ZELTO_E_READ_FAILED));
  ExpectCutShort(read[1]);
}

TEST_P(RemovedTraceTest, ARequestForPointsThatLosesItsPagesFails) {
  const auto receiver = MakeCom<PageReceiver>();
  receiver->on_page = [this, removed = false]() mutable {
    if (!std::exchange(removed, true)) {
      EXPECT_EQ(Remove(), S_OK);
    }
  };
  const TestTrace trace = OpenTrace(kTrace, receiver);
  std::uint32_t id = 0;
  ASSERT_EQ(trace->RequestPoints(0, 0, &id), S_OK);
  ASSERT_TRUE(receiver->WaitForAnswers());

  Points read;
  for (const TraceReceiver::Answer& answer : receiver->answers()) Append(read, answer.points);
  EXPECT_EQ(receiver->answers().back().result, ZELTO_E_READ_FAILED);
  ExpectCutShort(read);
}

// Reads that hold the last page that their range needs when the trace goes, and that another read
// of the trace then finds empty, finish as usual: one whose range lies within its first page, and
// one that has gone on to the last page of its range.
TEST_P(RemovedTraceTest, AQueryThatHasAllItsPagesFinishes) {
  struct Case {
    std::uint64_t start;
    std::uint64_t end;
    // How many points it takes before the trace goes.
    std::size_t taken;
  };
  // The values of the first page, and of the first two.
  constexpr std::size_t kInFirstPage = 300;
  constexpr std::size_t kInTwoPages = 600;
  constexpr std::size_t kIntoSecondPage = 500;
  constexpr Case kCases[] = {{10, kInFirstPage * 10, 0},
                             {10, kInFirstPage * 10, kReadBefore},
                             {10, kInTwoPages * 10, kIntoSecondPage}};
  const TestTrace trace = OpenTrace(kTrace);
  std::vector<ComPtr<IZeltoTraceQuery>> queries(std::size(kCases));
  std::vector<Points> read(std::size(kCases));
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    ASSERT_EQ(trace->CreateQuery(kCases[i].start, kCases[i].end, kTimeoutMs, queries[i].Put()),
              S_OK);
    read[i] = Take(*queries[i], kCases[i].taken);
  }
  ASSERT_EQ(Remove(), S_OK);
  // This read loads the table anew, and finds it empty.
  EXPECT_EQ(Read(trace), Points());

  const Points all = Ramp();
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    Append(read[i], Drain(*queries[i]));
    const auto count = static_cast<std::ptrdiff_t>(kCases[i].end / 10);
    EXPECT_EQ(WithoutBreaks(read[i]), Points(all.begin(), all.begin() + count));
  }
}

INSTANTIATE_TEST_SUITE_P(, RemovedTraceTest, testing::ValuesIn(kRemovals),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace jxhist::test
