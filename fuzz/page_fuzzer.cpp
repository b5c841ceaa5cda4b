// A page, through the Cracker and the readers that build on its records.
//
//   u64 start | u64 end | u32 interval | u8 interpolation | page

#include "fuzz/support/target.h"
#include "platform/system_time.h"
#include "support/cracker_readings.h"
#include "traces/page/cracker.h"
#include "traces/reading/point_enum.h"
#include "traces/reading/resampler.h"
#include "traces/reading/summarizer.h"

namespace jxhist::fuzz {
namespace {

// A grid can be as long as the input likes.
constexpr int kMaxGridPoints = 200;
// The mode byte is taken modulo this, so 6 selects mode 2 and modes above 3 are never reached.
constexpr int kInterpolations = 4;

// Presents the records of a page as points. It holds its cracker by value, so each copy of it
// advances on its own.
class RecordPoints final : public PointSource {
 public:
  explicit RecordPoints(const Cracker& cracker) : cracker_(cracker) {}

  HRESULT NextRaw(TracePoint* point) override {
    TraceValueRecord record;
    if (!cracker_.next(&record)) return ZELTO_E_NO_MORE_DATA;
    *point = {ValueOf(record), record.quality, record.time, record.IsStepped()};
    return S_OK;
  }

 private:
  // A piece is recognised before its kind is looked at. What is neither piece, number nor break
  // becomes a bool, where a number of 2 is stored as 1.
  static VarData ValueOf(const TraceValueRecord& record) {
    if (record.IsPiece()) return VarData(AsText(record.piece.bytes).c_str());
    if (record.kind == TraceValueKind::kNumber) return VarData::FromDouble(record.number);
    if (record.kind == TraceValueKind::kBreak) return VarData::FromBits(VarTag::kMarker);
    return VarData::FromBits(VarTag::kBool, record.number != 0 ? 1 : 0);
  }

  Cracker cracker_;
};

// The points come by value: this pass advances its own copy, and the caller's stays at the first
// record.
void Resample(RecordPoints points, std::uint64_t start, std::uint64_t end, QueryOptions options) {
  Resampler resampler(points, start, end, options);
  TracePoint point;
  for (int i = 0; i < kMaxGridPoints && resampler.NextResampled(&point) == S_OK; ++i) {
  }
}

void Summarize(RecordPoints points, std::uint64_t start, std::uint64_t end, std::int64_t interval) {
  Summarizer summarizer(points, end, interval);
  if (Failed(summarizer.Start(start))) return;
  VarData statistics;
  std::uint64_t time = 0;
  for (int i = 0; i < kMaxGridPoints && summarizer.NextInterval(&statistics, &time) == S_OK; ++i) {
  }
}

}  // namespace

void Fuzz(ByteSpan input) {
  ByteReader reader(input);
  const auto start = reader.Read<std::uint64_t>();
  const auto end = reader.Read<std::uint64_t>();
  const auto interval = reader.Read<std::uint32_t>();
  const auto mode = static_cast<Interpolation>(reader.Read<std::uint8_t>() % kInterpolations);
  const ByteSpan page = reader.Rest();

  const Cracker cracker(page, start, end);
  std::uint32_t flag = 0;
  std::uint32_t tag = 0;
  cracker.countPoints();
  cracker.readLastValue(&flag, &tag);
  // A new PieceRangeEnd for each case keeps the first pass from affecting the second.
  for (const bool value_lost : {false, true}) {
    PieceRangeEnd(end).PassOver(page, {.records = cracker, .value_lost = value_lost});
  }
  // A query takes plain numbers in batches: it must see the records that one by one gives.
  Check(test::Exactly(test::InBatches(cracker)) == test::Exactly(test::OneByOne(cracker)));

  RecordPoints points(cracker);
  Resample(points, start, end, {static_cast<double>(interval) / kTicksPerSecond, mode});
  // The interval counts ticks, which the resampler gets converted to seconds and the summarizer
  // gets as they are. Zero is tried only on the resampler.
  if (interval > 0) Summarize(points, start, end, interval);
  // This pass may use up the points themselves, as the two before it worked on copies.
  for (TracePoint point; points.NextRaw(&point) == S_OK;) {
  }
}

}  // namespace jxhist::fuzz
