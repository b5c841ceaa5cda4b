/*
 * Reads traces back from the server and gives the points to a TraceJournal to judge. During a
 * round, a TraceReader runs a blocking query or queues a request on its turns; the answer to a
 * request reaches its TraceReceiver through callbacks, and may span several pages. An atomic flag,
 * shared by the two, keeps a second request from starting before the first is answered. For the
 * audits, ReadWhole reads a trace by a query and by its pages, compares the two, and passes on the
 * query's points.
 */
#include "soak/trace_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "jxhist/trace.h"
#include "soak/point_pages.h"
#include "soak/receiver.h"
#include "soak/report.h"

namespace jxhist::soak {
namespace {

// Appends the points of a raw query from `start` on, and returns the failure that ended it.
HRESULT Query(IZeltoTrace& trace, std::uint64_t start, std::uint32_t timeout_ms,
              std::vector<Point>& points) {
  ComPtr<IZeltoTraceQuery> query;
  HRESULT result = trace.CreateQuery(start, 0, timeout_ms, query.Put());
  // A failed CreateQuery skips the loop. The end of the data also arrives as a failure,
  // ZELTO_E_NO_MORE_DATA, so the caller has to tell it from a real one; the points read before
  // either stay in the vector.
  for (Point point; Succeeded(result);) {
    std::uint16_t stepped = 0;
    result = query->Next(&point.value, &point.time, &point.quality, &stepped);
    if (Succeeded(result)) points.push_back(point);
  }
  return result;
}

ComPtr<IZeltoTrace> OpenTrace(const Route& route, const char16_t* name,
                              IZeltoTraceReceiver* receiver) {
  ComPtr<IZeltoTrace> trace;
  Require("NewZeltoTraceEx",
          NewZeltoTraceEx(0, name, receiver, trace.Put(), route.computer(), kDatabase));
  return trace;
}

std::string ToText(const Point& point) {
  std::ostringstream text;
  text << point;
  return text.str();
}

// Takes the answer to one request at a time.
class TraceReceiver : public Receiver<IZeltoTraceReceiver, ConnectEvent::kTraceOpen> {
 public:
  TraceReceiver(Actor& owner, const Route& route, TraceJournal& journal)
      : Receiver(owner, route), journal_(journal) {}

  bool is_waiting() const { return is_waiting_; }
  void set_waiting(bool waiting) { is_waiting_ = waiting; }

  void OnPoints(std::uint32_t /*id*/, HRESULT result, IZeltoTracePointEnumerator* page) override {
    Check("OnPoints", result, {ZELTO_E_DISCONNECTED, ZELTO_E_NO_MORE_DATA});
    if (page != nullptr) {
      pages_.Collect(*page);
    } else {
      // A null page ends the answer. The points are taken and judged before EndRequest, because
      // clearing the flag lets the reader queue another request, whose pages would mix with these.
      journal_.AuditExcerpt(pages_.Take());
      EndRequest();
    }
    Meddle();
  }

  void OnValueRead(std::uint32_t /*time_low*/, std::uint32_t /*time_high*/, std::uint32_t /*flags*/,
                   std::uint32_t /*id*/, HRESULT /*result*/) override {
    // A value read brings no points for the journal; it is held only to being answered once.
    EndRequest();
    Meddle();
  }

 private:
  void EndRequest() {
    // The exchange yields the old flag, so an answer that comes when none is awaited finds false
    // and is a breach.
    if (!is_waiting_.exchange(false)) Breach(journal_.label(), " answered a request twice");
    Count(Tally::kQueuedReads);
  }

  TraceJournal& journal_;
  PointPages pages_;
  std::atomic<bool> is_waiting_ = false;
};

class TraceReader : public Actor {
 public:
  TraceReader(Crew& crew, const Route& route, TraceJournal& journal, Random random)
      : Actor(crew, "reader of " + journal.label(), random), route_(route), journal_(journal) {}

 private:
  void Work() override {
    // Holds on the first turn and on a turn after Release. The receiver is made first because the
    // trace is opened with it.
    if (!trace_) {
      receiver_ = MakeCom<TraceReceiver>(*this, route_, journal_);
      trace_ = OpenTrace(route_, journal_.name(), receiver_.get());
    }
    // Some reads take the whole trace, so that they walk many pages while the faults strike.
    const std::uint64_t start = random_.OneIn(8) ? 0 : journal_.TimeBack(random_.Magnitude(11));
    if (random_.OneIn(2)) {
      QueryFrom(start);
    } else if (receiver_->is_open() && !receiver_->is_waiting()) {
      RequestFrom(start);
    }
  }

  void Release() override {
    // Retired before the trace goes, so that ExpectLossHeard stops expecting word from a trace
    // that is closing. There is no receiver if no turn came before the release.
    if (receiver_) receiver_->hearing().Retire();
    trace_.Reset();
    receiver_.Reset();
  }

  bool IsSettled() const override {
    // Without a trace, no answer can be due, and receiver_ may be null, so the trace is tested
    // first.
    return !trace_ || (receiver_->is_open() && !receiver_->is_waiting());
  }

  void QueryFrom(std::uint64_t start) {
    std::vector<Point> points;
    // With so short a time-out, ZELTO_E_TIMEOUT is an ordinary outcome. The points read until then
    // are still consecutive, so the journal can judge them as an excerpt.
    const HRESULT result = Query(*trace_, start, /*timeout_ms=*/1, points);
    Check("a query", result, {ZELTO_E_NO_MORE_DATA, ZELTO_E_DISCONNECTED, ZELTO_E_TIMEOUT});
    journal_.AuditExcerpt(points);
    if (!points.empty()) Count(Tally::kQueries);
  }

  void RequestFrom(std::uint64_t start) {
    // Set before the call, because the answer may come on another thread before the call returns.
    // Set afterwards, the flag could stay up with no answer left to clear it, and the reader would
    // queue no further request.
    receiver_->set_waiting(true);
    std::uint32_t id = 0;
    const HRESULT result =
        random_.OneIn(4) ? trace_->RequestValue(start, Search::kForward | Search::kGapEdge, &id, 0)
                         : trace_->RequestPoints(start, 0, &id);
    // A request that failed to start gets no answer, so the flag is taken back here.
    if (!Check("a queued read", result, {ZELTO_E_DISCONNECTED})) receiver_->set_waiting(false);
  }

  const Route& route_;
  TraceJournal& journal_;
  ComPtr<TraceReceiver> receiver_;
  ComPtr<IZeltoTrace> trace_;
};

// Gathers the answer to one queued read of a whole trace.
class PageCollector : public Implements<IZeltoTraceReceiver> {
 public:
  bool has_ended() const { return has_ended_; }
  std::vector<Point> Take() { return pages_.Take(); }

  void OnPoints(std::uint32_t /*id*/, HRESULT result, IZeltoTracePointEnumerator* page) override {
    // Accepts no failure, not even a lost connection, because the audits read while the route is
    // up.
    Check("the last queued read", result, {});
    if (page != nullptr) {
      pages_.Collect(*page);
    } else {
      // Set only after the earlier pages are collected. ReadPages waits for it on its own thread,
      // so its Take finds the whole answer.
      has_ended_ = true;
    }
  }
  void OnValueRead(std::uint32_t /*time_low*/, std::uint32_t /*time_high*/, std::uint32_t /*flags*/,
                   std::uint32_t /*id*/, HRESULT /*result*/) override {}
  void OnNotify(ConnectEvent /*event*/, HRESULT /*result*/, std::uint32_t /*extra*/) override {}
  void OnValue(std::uint32_t /*value*/) override {}

 private:
  PointPages pages_;
  std::atomic<bool> has_ended_ = false;
};

std::vector<Point> ReadPages(const Route& route, const char16_t* name, Watchdog& watchdog) {
  const auto collector = MakeCom<PageCollector>();
  const ComPtr<IZeltoTrace> trace = OpenTrace(route, name, collector.get());
  std::uint32_t id = 0;
  Require("the last RequestPoints", trace->RequestPoints(0, 0, &id));
  watchdog.Await("the last queued read", [&] { return collector->has_ended(); });
  return collector->Take();
}

// Compares exactly, without the tolerance that the journal grants to rounded numbers, because both
// readings come from the same stored data.
bool IsAlike(const Point& one, const Point& other) {
  return one.time == other.time && one.quality == other.quality &&
         one.value.tag() == other.value.tag() && one.value.Compare(other.value) == 0;
}

// The two ways of reading share the server and the cache, but neither the decoding of records into
// points nor the joining of pieces.
void ExpectAlike(const std::string& label, std::span<const Point> query,
                 std::span<const Point> pages) {
  // The walk stops at the first difference or at the end of the shorter reading, so both have to
  // be at their end to agree. If a query gives 5 points and the pages only the first 3 of them,
  // the breach names point 3, counted from zero, "against nothing".
  const auto [in_query, in_pages] = std::ranges::mismatch(query, pages, IsAlike);
  if (in_query == query.end() && in_pages == pages.end()) {
    Count(Tally::kTracesReadTwice);
    return;
  }
  Breach(label, " reads differently at point ", in_query - query.begin(), " of ", query.size(),
         " by a query and ", pages.size(),
         " by its pages: ", in_query != query.end() ? ToText(*in_query) : std::string("nothing"),
         " against ", in_pages != pages.end() ? ToText(*in_pages) : std::string("nothing"));
}

// Reads the whole trace in two ways, and compares them.
std::vector<Point> ReadWhole(const Route& route, const std::u16string& name, Watchdog& watchdog) {
  std::vector<Point> points;
  watchdog.Watch("the last query", [&] {
    // The trace is a temporary that lives until the end of this statement, so it outlasts the
    // query made from it. It needs no receiver, because the query hands its points back directly.
    const HRESULT result = Query(*OpenTrace(route, name.c_str(), nullptr), 0, kWaitForever, points);
    Check("the last query", result, {ZELTO_E_NO_MORE_DATA});
  });
  ExpectAlike(std::filesystem::path(name).string(), points,
              ReadPages(route, name.c_str(), watchdog));
  return points;
}

}  // namespace

std::unique_ptr<Actor> NewTraceReader(Crew& crew, const Route& route, TraceJournal& journal,
                                      Random random) {
  return std::make_unique<TraceReader>(crew, route, journal, random);
}

Reading AuditTrace(const Route& route, TraceJournal& journal, Watchdog& watchdog) {
  const std::vector<Point> points = ReadWhole(route, journal.name(), watchdog);
  journal.AuditWhole(points);
  // Made from the very points that the journal has judged, so that AuditTraceAgain can check a
  // later reading by the trace's name alone, without the journal.
  return Reading::Of(points);
}

void AuditTraceAgain(const Route& route, const std::u16string& name, const Reading& first,
                     Watchdog& watchdog) {
  ExpectReadAgain(name, "points", first, Reading::Of(ReadWhole(route, name, watchdog)));
  Count(Tally::kTracesReadAgain);
}

}  // namespace jxhist::soak
