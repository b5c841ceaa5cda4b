#include "traces/page/encoder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "values/byte_writer.h"

namespace jxhist {
namespace {

// However high the limit is, no more than this is set aside before it is needed.
constexpr std::size_t kMaxReservedAhead = std::size_t{1} << 20;

// Value tail: u8 kind; unless that is kNone: u8 flags, u64 time, u32 quality, and the value.
enum class TailKind : std::uint8_t {
  kNumber = 3,  // f64
  kBool = 4,    // u8
  kNone = 5,
  kPiece = 6,  // Nothing.
};
constexpr std::uint8_t kTailTrue = 0xFF;
constexpr std::size_t kMaxTailSize = 22;

}  // namespace

// A number is stored as the whole steps of the quantum that lead to it from the number before,
// (value - last) / quantum, which a quantum that is NaN or infinite would turn into a wrong value.
// A quantum of 0 or below is taken: no count of its steps is ever in range, so every number gets a
// full record and is stored as it is.
HRESULT Encoder::CheckInfo(const TraceInfo& info) {
  constexpr std::uint32_t kNeeded = TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
  const bool has_steps = (info.mask & TraceInfo::kQuantum) == 0 || std::isfinite(info.quantum);
  const bool usable = (info.mask & kNeeded) == kNeeded && has_steps &&
                      (info.timeType & TraceRecordHeader::kExponentMask) <= kMaxResolutionExponent;
  return usable ? S_OK : E_INVALIDARG;
}

Encoder::Encoder(const TraceInfo& info, std::uint32_t limit)
    : min_capacity_(std::min(std::size_t{2} * limit, kMaxReservedAhead)) {
  copyAttributes(info);
}

void Encoder::copyAttributes(const TraceInfo& info) {
  mask_ = info.mask;
  if ((mask_ & TraceInfo::kQuantum) != 0) quantum_ = info.quantum;
  time_type_ = info.timeType & TraceRecordHeader::kExponentMask;
  if ((mask_ & TraceInfo::kAbsoluteTimes) != 0) time_type_ |= TraceRecordHeader::kAbsoluteTimes;
  writer_.SetAttributes(mask_, info.headerAttr);
  force_full_ = true;
}

void Encoder::Open(const ServerPage& page) {
  writer_.StartAt(page);
  server_value_ = page.last_value;
  has_value_ = false;
  break_pending_ = true;
  open_ = true;
}

void Encoder::Reset(const ServerPage& page) {
  Reserve(0);
  const std::uint64_t last_time = writer_.last_time();
  Open(page);
  if (last_time == 0) return;
  if (server_value_.time < last_time) server_value_ = {};
  logBreak(last_time);
}

void Encoder::LogClosingRecord() {
  const std::uint64_t time = Round(last_tail_time_);
  if (!CanRepeat() || time <= last_record_.time) return;
  Reserve(0);
  RepeatLastRecord(time);
}

std::optional<PageMessage> Encoder::TakePageMessage(Now now, MessageBuffer* spare) {
  const Now tail_time = CanRepeat() ? now : std::nullopt;
  const bool confirms_value =
      tail_time && *tail_time > last_tail_time_ && last_record_.type != TraceRecordType::kMark;
  std::optional<PageMessage> message;
  if (confirms_value || HasRecords()) {
    writer_.Reserve(kMaxTailSize, 0);
    message = writer_.Take(spare != nullptr ? std::move(*spare) : MessageBuffer());
    if (confirms_value) {
      AppendValueTail(message->bytes, *tail_time);
    } else {
      ByteWriter(message->bytes).Write(TailKind::kNone);
    }
  }
  last_tail_time_ = tail_time.value_or(last_tail_time_);
  return message;
}

void Encoder::AppendValueTail(MessageBuffer& message, std::uint64_t time) const {
  ByteWriter out(message);
  const auto write_head = [&](TailKind kind) {
    out.Write(kind).Write(static_cast<std::uint8_t>(mask_)).Write(time).Write(last_record_.quality);
  };
  if (IsPiece(last_record_.type)) {
    write_head(TailKind::kPiece);
  } else if (IsBoolean(last_record_.type)) {
    write_head(TailKind::kBool);
    out.Write<std::uint8_t>(last_record_.type == TraceRecordType::kTrue ? kTailTrue : 0);
  } else {
    write_head(TailKind::kNumber);
    out.Write(last_record_.number);
  }
}

}  // namespace jxhist
