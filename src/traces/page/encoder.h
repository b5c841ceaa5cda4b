#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "jxhist/result.h"
#include "jxhist/trace_info.h"
#include "jxhist/var_data.h"
#include "traces/page/page_writer.h"
#include "traces/page/server_page.h"
#include "values/message_buffer.h"

namespace jxhist {

// Turns the values of one trace into logging requests. It knows no lock, socket or clock: its owner
// serialises the calls, and tells it the server's state and the current time.
//
// Whatever needs memory throws std::bad_alloc if there is none, and leaves the encoder as it was.
class Encoder {
 public:
  // The application's current time, if it gave one.
  using Now = std::optional<std::uint64_t>;

  // E_INVALIDARG unless `info` has a header attribute, a usable time type and, if it has a quantum,
  // one that is finite.
  static HRESULT CheckInfo(const TraceInfo& info);
  // E_INVALIDARG for a value of a kind or a length that pages cannot hold.
  static HRESULT CheckValue(const VarData& value);

  // `info` has passed CheckInfo. `limit` is the size that messages are expected to reach, or 0.
  explicit Encoder(const TraceInfo& info, std::uint32_t limit = 0);

  // Changes the attributes from the next value on. `info` has passed CheckInfo.
  void copyAttributes(const TraceInfo& info);
  std::uint32_t resolution() const { return ResolutionOf(time_type_); }

  // Tells the encoder where the trace's pages end. Needed once, before the first value.
  void Open(const ServerPage& page);
  bool IsOpen() const { return open_; }
  // Drops what was not taken and starts over at `page`, with a break at the time of the last record
  // written. For a server whose pages do not end where this encoder left them.
  void Reset(const ServerPage& page);

  // Whether encodeValue would use the current time for this value.
  bool NeedsCurrentTime(const VarData& value, std::uint64_t second_time) const;
  // Takes the value whole, or fails and changes nothing: as CheckValue does, or ZELTO_E_ZERO_TIME.
  HRESULT encodeValue(const VarData& value, std::uint64_t time, std::uint64_t second_time,
                      std::uint32_t quality, Now now);
  // Makes the next value follow a break, because one before it was dropped.
  void RequireBreak() { break_pending_ = true; }
  // Writes the last value once more at the time up to which a value tail has confirmed it.
  void LogClosingRecord();

  // The bytes of the message so far.
  std::size_t size() const { return writer_.size(); }
  // Whether records wait to be taken.
  bool HasRecords() const { return writer_.has_records(); }
  // Whether TakePageMessage would use the current time.
  bool TailNeedsCurrentTime() const { return CanRepeat(); }
  // The records since the last message and the value tail; nothing if neither has news. A message
  // that has been sent may come back as `spare`, whose memory is then moved into the next one.
  std::optional<PageMessage> TakePageMessage(Now now, MessageBuffer* spare = nullptr);

 private:
  // A value's times, rounded, and its quality.
  struct Stamp {
    std::uint64_t time = 0;
    std::uint64_t second_time = 0;
    std::uint32_t quality = 0;
    Now now{};
  };

  std::uint64_t Round(std::uint64_t time) const { return time - time % resolution(); }
  bool IsStepped() const { return (mask_ & TraceInfo::kStepped) != 0; }
  bool CanRepeat() const { return has_value_ && !break_pending_; }
  void AppendValueTail(MessageBuffer& message, std::uint64_t time) const;

  // In encoder_values.cpp: from values to records.
  PageRecord RecordOf(TraceRecordType type, const Stamp& stamp) const;
  void Reserve(std::size_t value_size);

  void logBit(bool value, const Stamp& stamp);
  void logNumber(double value, const Stamp& stamp);
  void logString(const char* text, const Stamp& stamp);
  void logWString(const char16_t* text, const Stamp& stamp);
  void logRaw(ByteSpan bytes, TraceRecordType type, const Stamp& stamp);
  std::size_t FirstPieceSize(std::size_t max_piece) const;
  void logBreak(std::uint64_t time);
  void EndOfData(const Stamp& stamp);
  void HoldPrevious(const Stamp& stamp);
  void RepeatLastRecord(std::uint64_t time);
  void RewriteServerValue();
  void LogValueRecord(const PageRecord& record);

  PageWriter writer_;
  std::size_t min_capacity_;

  std::uint32_t mask_ = 0;
  double quantum_ = 0;
  std::uint8_t time_type_ = 0;

  bool open_ = false;
  bool break_pending_ = true;
  bool force_full_ = false;
  // The server's last value, until it has been written into a page.
  LastValue server_value_;
  // The last value as a reader will decode it, without the bytes of a piece.
  PageRecord last_record_;
  bool has_value_ = false;
  std::uint64_t last_tail_time_ = 0;
};

}  // namespace jxhist
