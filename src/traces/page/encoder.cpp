#include "traces/page/encoder.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "connection/diagnostics.h"
#include "values/byte_writer.h"
#include "values/packed_string.h"

namespace jxhist {
namespace {

// The pieces that fill an empty page, without and with a quality.
constexpr std::size_t kMaxPiece =
    kPageSize - PageOffset::kRuns - TraceRecordHeader::kSize - kPieceHeaderSize;
constexpr std::size_t kMaxPieceWithQuality = kMaxPiece - sizeof(std::uint32_t);
// The first piece of a long value takes the rest of the current page but for this.
constexpr std::size_t kFirstPieceMargin = 29;
// What the piece count can number even if the first piece is a single byte.
constexpr std::size_t kMaxValueSize =
    1 + (std::numeric_limits<std::uint16_t>::max() - 1) * kMaxPieceWithQuality;
// The server's last value, a break or a hold, and a short first and last piece.
constexpr std::size_t kMaxExtraRecords = 4;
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

TraceRecordType NumberType(std::uint32_t mask) {
  return (mask & TraceInfo::kQuantum) != 0 ? TraceRecordType::kQuantized : TraceRecordType::kNumber;
}

TraceRecordType BooleanType(bool value) {
  return value ? TraceRecordType::kTrue : TraceRecordType::kFalse;
}

template <typename Char>
bool CanPack(const Char* characters) {
  if (characters == nullptr) return true;
  const std::basic_string_view<Char> text(characters);
  return text.size() * sizeof(Char) <= PackedString::kMaxLength || PackedString(text).IsValid();
}

// The empty text has no block.
MessageBuffer BlockOf(const PackedString& text) {
  MessageBuffer block;
  if (text.Size() > 0) text.AppendTo(block);
  return block;
}

// What a value of a kind that pages can hold contains. Only the field of its kind is set.
struct Contents {
  bool ReadFrom(const VarData& value) {
    return value.GetDouble(&number) || value.GetBool(&bit) || value.tag() == VarTag::kMarker ||
           value.GetAnsiString(&narrow) || value.GetUnicodeString(&wide) ||
           value.GetRaw(&data, &size);
  }
  bool Fits() const { return CanPack(narrow) && CanPack(wide) && size <= kMaxValueSize; }

  double number = 0;
  std::uint8_t bit = 0;
  const char* narrow = nullptr;
  const char16_t* wide = nullptr;
  const void* data = nullptr;
  std::uint32_t size = 0;
};

}  // namespace

HRESULT Encoder::CheckInfo(const TraceInfo& info) {
  constexpr std::uint32_t kNeeded = TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
  const bool usable = (info.mask & kNeeded) == kNeeded &&
                      (info.timeType & TraceRecordHeader::kExponentMask) <= kMaxResolutionExponent;
  return usable ? S_OK : E_INVALIDARG;
}

HRESULT Encoder::CheckValue(const VarData& value) {
  Contents contents;
  return contents.ReadFrom(value) && contents.Fits() ? S_OK : E_INVALIDARG;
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

bool Encoder::NeedsCurrentTime(const VarData& value, std::uint64_t second_time) const {
  const bool holds = value.tag() == VarTag::kNumber || value.tag() == VarTag::kMarker;
  return holds && !IsStepped() && CanRepeat() && second_time < resolution();
}

HRESULT Encoder::encodeValue(const VarData& value, std::uint64_t time, std::uint64_t second_time,
                             std::uint32_t quality, Now now) {
  const Stamp stamp{Round(time), Round(second_time), quality, now};
  if (stamp.time == 0) return ZELTO_E_ZERO_TIME;
  Contents contents;
  if (!contents.ReadFrom(value) || !contents.Fits()) return E_INVALIDARG;

  if (value.tag() == VarTag::kNumber) {
    logNumber(contents.number, stamp);
  } else if (value.tag() == VarTag::kBool) {
    logBit(contents.bit != 0, stamp);
  } else if (value.tag() == VarTag::kMarker) {
    EndOfData(stamp);
  } else if (contents.narrow != nullptr) {
    logString(contents.narrow, stamp);
  } else if (contents.wide != nullptr) {
    logWString(contents.wide, stamp);
  } else if (contents.data != nullptr && contents.size > 0) {
    logRaw({static_cast<const std::uint8_t*>(contents.data), contents.size},
           TraceRecordType::kBytesPiece, stamp);
  }
  return S_OK;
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

PageRecord Encoder::RecordOf(TraceRecordType type, const Stamp& stamp) const {
  return {.type = type,
          .time_type = time_type_,
          .flags = static_cast<std::uint8_t>(mask_),
          .quality = stamp.quality,
          .time = stamp.time,
          .quantum = quantum_};
}

// Having all the memory first is what keeps a value from being written in part.
void Encoder::Reserve(std::size_t value_size) {
  const std::size_t records = kMaxExtraRecords + value_size / kMaxPieceWithQuality;
  writer_.Reserve(value_size + records * PageWriter::kMaxRecordOverhead, min_capacity_);
}

void Encoder::logBit(bool value, const Stamp& stamp) {
  Reserve(0);
  if (break_pending_) logBreak(stamp.time);
  LogValueRecord(RecordOf(BooleanType(value), stamp));
}

void Encoder::logNumber(double value, const Stamp& stamp) {
  Reserve(0);
  if (break_pending_) {
    logBreak(stamp.time);
  } else if (!IsStepped()) {
    HoldPrevious(stamp);
  }
  PageRecord record = RecordOf(NumberType(mask_), stamp);
  record.number = value;
  LogValueRecord(record);
}

void Encoder::logString(const char* text, const Stamp& stamp) {
  logRaw(BlockOf(PackedString(text)).Bytes(), TraceRecordType::kNarrowPiece, stamp);
}

void Encoder::logWString(const char16_t* text, const Stamp& stamp) {
  logRaw(BlockOf(PackedString(text)).Bytes(), TraceRecordType::kWidePiece, stamp);
}

void Encoder::logRaw(ByteSpan bytes, TraceRecordType type, const Stamp& stamp) {
  Reserve(bytes.size());
  if (break_pending_) logBreak(stamp.time);

  PageRecord record = RecordOf(type, stamp);
  const bool has_quality =
      stamp.quality != 0 || (record.flags & TraceRecordHeader::kHasQuality) != 0;
  const std::size_t max_piece = has_quality ? kMaxPieceWithQuality : kMaxPiece;
  std::size_t size = bytes.size() <= max_piece ? bytes.size() : FirstPieceSize(max_piece);
  record.piece_count =
      static_cast<std::uint16_t>(1 + (bytes.size() - size + max_piece - 1) / max_piece);
  while (record.piece_number < record.piece_count) {
    ++record.piece_number;
    record.piece = bytes.first(size);
    LogValueRecord(record);
    bytes = bytes.subspan(size);
    size = std::min(bytes.size(), max_piece);
  }
  last_record_.piece = {};
}

std::size_t Encoder::FirstPieceSize(std::size_t max_piece) const {
  const std::size_t room = writer_.room_in_page();
  if (room > kFirstPieceMargin) return room - kFirstPieceMargin;
  Count(DiagnosticCounter::kWB, static_cast<std::int32_t>(room));
  return max_piece;
}

void Encoder::logBreak(std::uint64_t time) {
  RewriteServerValue();
  writer_.logBreak(time);
  break_pending_ = false;
}

void Encoder::EndOfData(const Stamp& stamp) {
  if (!CanRepeat()) {
    break_pending_ = true;
    return;
  }
  Reserve(0);
  if (!IsStepped()) {
    HoldPrevious(stamp);
  } else if (stamp.time >= last_record_.time) {
    RepeatLastRecord(stamp.time);
  }
  break_pending_ = true;
}

// A hold past the time that follows it would make that time go back.
void Encoder::HoldPrevious(const Stamp& stamp) {
  if (!CanRepeat()) return;
  const std::uint64_t until =
      stamp.second_time != 0 ? stamp.second_time : Round(stamp.now.value_or(0));
  const std::uint64_t time = std::min(until, stamp.time);
  if (time > last_record_.time) RepeatLastRecord(time);
}

// The repeat keeps the flags and the quantum that the value was logged with, so after a change of
// attributes both it and the next value are full.
void Encoder::RepeatLastRecord(std::uint64_t time) {
  if (IsPiece(last_record_.type)) last_record_.type = TraceRecordType::kMark;
  last_record_.time_type = time_type_;
  last_record_.time = time;
  last_record_.number = writer_.log(last_record_, force_full_);
}

// The server forgets its last value with the next message, so it goes into a page first.
void Encoder::RewriteServerValue() {
  const LastValue last = std::exchange(server_value_, {});
  const Stamp stamp{.time = Round(last.time), .quality = last.quality};
  if (stamp.time == 0 || stamp.time < writer_.last_time()) return;

  PageRecord record = RecordOf(TraceRecordType::kMark, stamp);
  record.flags = last.recordFlags;
  record.number = last.value;
  if ((last.flags & LastValue::kNumber) != 0) {
    record.type = NumberType(last.recordFlags);
  } else if ((last.flags & LastValue::kBool) != 0) {
    record.type = BooleanType(last.value != 0);
  } else if ((last.flags & LastValue::kMark) == 0) {
    return;
  }
  writer_.log(record, true);
}

void Encoder::LogValueRecord(const PageRecord& record) {
  last_record_ = record;
  last_record_.number = writer_.log(record, std::exchange(force_full_, false));
  has_value_ = true;
}

}  // namespace jxhist
