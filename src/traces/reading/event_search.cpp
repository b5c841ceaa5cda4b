#include "traces/reading/event_search.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "jxhist/trace.h"
#include "traces/channel/trace_pages.h"
#include "traces/reading/backward_walk.h"
#include "traces/reading/event_search_curve.h"
#include "traces/reading/page_walk.h"
#include "traces/reading/record_stream.h"

namespace jxhist {
namespace {

using Points = std::vector<CurvePoint>;

struct Request {
  std::uint64_t time = 0;
  std::uint32_t kinds = 0;
  double level = 0;
};

struct Answer {
  std::uint64_t time = 0;
  std::uint32_t kind = 0;
};

// No record has the time zero or an earlier one, so these are all alike.
std::uint64_t ToTraceTime(std::int64_t time) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(time, 0));
}

HRESULT Deliver(HRESULT result, const Answer& answer, std::int64_t* time, std::uint32_t* flags) {
  if (Failed(result)) return StopsReading(result) ? result : ZELTO_E_READ_FAILED;
  *time = static_cast<std::int64_t>(answer.time);
  *flags = answer.kind;
  return S_OK;
}

// Backward.

// An extreme is reported at whichever of its ends is nearest before the time. A gap edge at the
// time itself is no answer, also where it opens a page, so that the answer does not depend on where
// the pages are cut.
std::optional<Answer> Before(std::uint64_t time, const CurveEvent& event) {
  if (event.end < time || event.is_jump) return Answer{event.end, event.kind};
  if (event.begin < time) return Answer{event.begin, event.kind};
  return std::nullopt;
}

// The later answer is the better one, and of two at one time, the one whose kind ranks higher.
auto Merit(const Answer& answer) {
  constexpr std::uint32_t kByRank[] = {Search::kCrossing, Search::kMaximum, Search::kMinimum,
                                       Search::kGapEdge};
  return std::pair(answer.time, std::ranges::find(kByRank, answer.kind) - kByRank);
}

std::optional<Answer> LatestEvent(const Points& points, const Request& request) {
  Curve curve(request.kinds, request.level);
  std::optional<Answer> best;
  for (const CurvePoint& point : points) {
    for (const CurveEvent& event : curve.Add(point)) {
      const std::optional<Answer> answer = Before(request.time, event);
      if (answer && (!best || Merit(*answer) > Merit(*best))) best = answer;
    }
  }
  return best;
}

// As much of `points` as can complete an event that begins before them: a leading break, both ends
// of the flat stretch that they start with, and the value that leaves it.
Points Opening(const Points& points) {
  Points opening;
  if (!points.empty() && points.front().is_break) opening.push_back(points.front());
  const std::size_t first_value = opening.size();
  for (const CurvePoint& point : points) {
    if (point.is_break) continue;
    const std::size_t values = opening.size() - first_value;
    const bool moves =
        values > 0 && DirectionOf(opening.back().value, point.value) != Direction::kFlat;
    if (!moves && values == 2) opening.pop_back();
    opening.push_back(point);
    if (moves) break;
  }
  return opening;
}

HRESULT SearchBackward(TracePages& pages, const Request& request, Answer* answer) {
  if (const HRESULT result = pages.RefreshMetablocks(); Failed(result)) return result;
  BackwardWalk walk(pages, request.time);
  Points points;
  Points sequel;
  while (true) {
    if (const HRESULT result = walk.PreviousPage(&points); Failed(result)) return result;
    if (!walk.EndsAfterTime(points)) points.insert(points.end(), sequel.begin(), sequel.end());
    if (const std::optional<Answer> latest = LatestEvent(points, request)) {
      *answer = *latest;
      return S_OK;
    }
    sequel = Opening(points);
  }
}

// Forward.

// The first of `events` that lies after the time, except that a crossing wins over an extreme. An
// extreme is reported at whichever of its ends is nearest after the time.
std::optional<Answer> After(std::uint64_t time, std::span<const CurveEvent> events) {
  std::optional<Answer> answer;
  for (const CurveEvent& event : events) {
    if (std::max(event.begin, event.end) <= time) continue;
    answer = {event.begin > time ? event.begin : event.end, event.kind};
    if (event.kind == Search::kGapEdge) break;
  }
  return answer;
}

// How the curve came to the value that it has at `time`; flat if it has never had another.
HRESULT FindDirection(TracePages& pages, std::uint64_t time, Direction* direction) {
  BackwardWalk walk(pages, time);
  Points points;
  std::optional<double> later;
  while (true) {
    const HRESULT result = walk.PreviousPage(&points);
    if (Failed(result)) return result == ZELTO_E_NO_MORE_DATA ? S_OK : result;
    for (std::size_t i = points.size(); i-- > 0;) {
      if (points[i].is_break || points[i].time > time) continue;
      *direction = DirectionOf(points[i].value, later.value_or(points[i].value));
      if (*direction != Direction::kFlat) return S_OK;
      later = points[i].value;
    }
  }
}

HRESULT NextPoint(RecordStream& records, CurvePoint* point) {
  TraceValueRecord record;
  const HRESULT result = records.NextRecord(&record);
  *point = CurvePoint::From(record);
  return result;
}

// `records` start with the one in force at the request's time.
HRESULT SearchForward(TracePages& pages, RecordStream& records, const Request& request,
                      Answer* answer) {
  CurvePoint point{.is_break = true};
  HRESULT result = S_OK;
  while (point.is_break && Succeeded(result)) result = NextPoint(records, &point);
  if (Failed(result)) return result;

  // A search that starts in a gap has no value to come from, and so no direction.
  Direction direction = Direction::kFlat;
  if (point.time <= request.time && (request.kinds & (Search::kMinimum | Search::kMaximum)) != 0) {
    result = FindDirection(pages, request.time, &direction);
  }

  // There is a gap before the data, and another after it.
  Curve curve(request.kinds, request.level, direction);
  curve.AddBreak();
  for (; Succeeded(result); result = NextPoint(records, &point)) {
    if (const std::optional<Answer> found = After(request.time, curve.Add(point))) {
      *answer = *found;
      return S_OK;
    }
  }
  if (result != ZELTO_E_NO_MORE_DATA) return result;

  // The end of the data is the answer even to a search that starts beyond it.
  const std::span<const CurveEvent> edge = curve.AddBreak();
  if (edge.empty()) return result;
  *answer = {edge.front().end, edge.front().kind};
  return S_OK;
}

}  // namespace

HRESULT ReadValueAt(TracePages& pages, std::int64_t* time, std::uint32_t* flags, double level) {
  Answer answer;
  const HRESULT result = SearchBackward(pages, {ToTraceTime(*time), *flags, level}, &answer);
  return Deliver(result, answer, time, flags);
}

HRESULT SearchValue(TracePages& pages, std::int64_t* time, std::uint32_t* flags, double level) {
  const Request request{ToTraceTime(*time), *flags, level};
  const std::atomic<bool> never_cancelled = false;
  RecordStream records(pages, request.time, /*end=*/0, never_cancelled);
  Answer answer;
  HRESULT result = records.Open();
  if (Succeeded(result)) {
    *flags = 0;
    result = SearchForward(pages, records, request, &answer);
  }
  return Deliver(result, answer, time, flags);
}

}  // namespace jxhist
