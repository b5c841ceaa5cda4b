#include "soak/trace_reader.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "jxhist/trace.h"
#include "soak/receiver.h"
#include "soak/report.h"

namespace jxhist::soak {
namespace {

// Appends the points of a raw query from `start` on, and returns the failure that ended it.
HRESULT Query(IZeltoTrace& trace, std::uint64_t start, std::uint32_t timeout_ms,
              std::vector<Point>& points) {
  ComPtr<IZeltoTraceQuery> query;
  HRESULT result = trace.CreateQuery(start, 0, timeout_ms, query.Put());
  for (Point point; Succeeded(result);) {
    std::uint16_t stepped = 0;
    result = query->Next(&point.value, &point.time, &point.quality, &stepped);
    if (Succeeded(result)) points.push_back(point);
  }
  return result;
}

ComPtr<IZeltoTrace> OpenTrace(const Route& route, const TraceJournal& journal,
                              IZeltoTraceReceiver* receiver) {
  ComPtr<IZeltoTrace> trace;
  Require("NewZeltoTraceEx",
          NewZeltoTraceEx(0, journal.name(), receiver, trace.Put(), route.computer(), kDatabase));
  return trace;
}

// Takes the answer to one request at a time.
class TraceReceiver : public Receiver<IZeltoTraceReceiver, ConnectEvent::kTraceOpen> {
 public:
  TraceReceiver(Actor& owner, TraceJournal& journal) : Receiver(owner), journal_(journal) {}

  bool is_waiting() const { return is_waiting_; }
  void set_waiting(bool waiting) { is_waiting_ = waiting; }

  void OnPoints(std::uint32_t /*id*/, HRESULT result, IZeltoTracePointEnumerator* page) override {
    Check("OnPoints", result, {ZELTO_E_DISCONNECTED, ZELTO_E_NO_MORE_DATA});
    if (page != nullptr) {
      Collect(*page);
    } else {
      journal_.AuditExcerpt(std::exchange(points_, {}));
      EndRequest();
    }
    Meddle();
  }

  void OnValueRead(std::uint32_t /*time_low*/, std::uint32_t /*time_high*/, std::uint32_t /*flags*/,
                   std::uint32_t /*id*/, HRESULT /*result*/) override {
    EndRequest();
    Meddle();
  }

 private:
  void Collect(IZeltoTracePointEnumerator& page) {
    Point point;
    std::uint16_t stepped = 0;
    HRESULT result = S_OK;
    while (Succeeded(result = page.Next(&point.value, &point.time, &point.quality, &stepped))) {
      if (result == S_OK) {
        points_.push_back(point);
      } else if (result == ZELTO_S_LAST_PIECE_NARROW || result == ZELTO_S_LAST_PIECE_WIDE ||
                 result == ZELTO_S_LAST_PIECE_BYTES) {
        points_.push_back({VarData(), point.time, point.quality});
      }
    }
    Check("the enumerator's Next", result, {ZELTO_E_NO_MORE_DATA});
  }

  void EndRequest() {
    if (!is_waiting_.exchange(false)) Breach(journal_.label(), " answered a request twice");
    Count(Tally::kQueuedReads);
  }

  TraceJournal& journal_;
  std::vector<Point> points_;
  std::atomic<bool> is_waiting_ = false;
};

class TraceReader : public Actor {
 public:
  TraceReader(Crew& crew, const Route& route, TraceJournal& journal, Random random)
      : Actor(crew, "reader of " + journal.label(), random), route_(route), journal_(journal) {}

 private:
  void Work() override {
    if (!trace_) {
      receiver_ = MakeCom<TraceReceiver>(*this, journal_);
      trace_ = OpenTrace(route_, journal_, receiver_.get());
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
    trace_.Reset();
    receiver_.Reset();
  }

  bool IsSettled() const override {
    return !trace_ || (receiver_->is_open() && !receiver_->is_waiting());
  }

  void QueryFrom(std::uint64_t start) {
    std::vector<Point> points;
    const HRESULT result = Query(*trace_, start, /*timeout_ms=*/1, points);
    Check("a query", result, {ZELTO_E_NO_MORE_DATA, ZELTO_E_DISCONNECTED, ZELTO_E_TIMEOUT});
    journal_.AuditExcerpt(points);
    if (!points.empty()) Count(Tally::kQueries);
  }

  void RequestFrom(std::uint64_t start) {
    receiver_->set_waiting(true);
    std::uint32_t id = 0;
    const HRESULT result =
        random_.OneIn(4) ? trace_->RequestValue(start, Search::kForward | Search::kGapEdge, &id, 0)
                         : trace_->RequestPoints(start, 0, &id);
    if (!Check("a queued read", result, {ZELTO_E_DISCONNECTED})) receiver_->set_waiting(false);
  }

  const Route& route_;
  TraceJournal& journal_;
  ComPtr<TraceReceiver> receiver_;
  ComPtr<IZeltoTrace> trace_;
};

}  // namespace

std::unique_ptr<Actor> NewTraceReader(Crew& crew, const Route& route, TraceJournal& journal,
                                      Random random) {
  return std::make_unique<TraceReader>(crew, route, journal, random);
}

void AuditTrace(const Route& route, TraceJournal& journal) {
  std::vector<Point> points;
  const HRESULT result = Query(*OpenTrace(route, journal, nullptr), 0, kWaitForever, points);
  Check("the last query", result, {ZELTO_E_NO_MORE_DATA});
  journal.AuditWhole(points);
}

}  // namespace jxhist::soak
