#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "connection/diagnostics.h"
#include "traces/page/encoder.h"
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

TraceRecordType NumberType(std::uint32_t mask) {
  return (mask & TraceInfo::kQuantum) != 0 ? TraceRecordType::kQuantized : TraceRecordType::kNumber;
}

TraceRecordType BooleanType(bool value) {
  return value ? TraceRecordType::kTrue : TraceRecordType::kFalse;
}

template <typename Char>
bool CanPack(const Char* characters) {
  return characters == nullptr || PackedString::Fits(std::basic_string_view<Char>(characters));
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

HRESULT Encoder::CheckValue(const VarData& value) {
  Contents contents;
  return contents.ReadFrom(value) && contents.Fits() ? S_OK : E_INVALIDARG;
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

// On a stepped trace the end always repeats the last value. An end that comes before that value
// repeats it at its own time, because a repeat never goes back.
void Encoder::EndOfData(const Stamp& stamp) {
  if (!CanRepeat()) {
    break_pending_ = true;
    return;
  }
  Reserve(0);
  if (!IsStepped()) {
    HoldPrevious(stamp);
  } else {
    RepeatLastRecord(std::max(stamp.time, last_record_.time));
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
