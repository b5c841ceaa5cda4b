#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "traces/page/page_format.h"
#include "traces/page/server_page.h"
#include "values/byte_writer.h"
#include "values/message_buffer.h"

namespace jxhist {

// One record on its way into a page.
struct PageRecord {
  TraceRecordType type = TraceRecordType::kBreak;
  std::uint8_t time_type = 0;
  std::uint8_t flags = 0;
  std::uint32_t quality = 0;
  std::uint64_t time = 0;
  double number = 0;
  double quantum = 0;
  ByteSpan piece{};
  std::uint16_t piece_number = 0;
  std::uint16_t piece_count = 0;
};

// A logging request, and where the trace's pages end before and after the server applies it.
struct PageMessage {
  // The request id, the request code and the two handles.
  static constexpr std::size_t kPrefixSize = 13;

  // Starts with kPrefixSize zeros, which the sender overwrites.
  MessageBuffer bytes;
  PagePosition before;
  PagePosition after;
};

// Lays records out in runs, pages and MetaBlocks, as the commands of a logging request.
//
// Only Reserve needs memory: call it first with room for all that is to be written.
class PageWriter {
 public:
  // The most that a record adds to the message beside the bytes of its piece, counting the commands
  // and the break that may have to precede it.
  static constexpr std::size_t kMaxRecordOverhead = 160;

  // Drops what was not taken, and goes on from where the server's pages end.
  void StartAt(const ServerPage& page);
  // For the pages and breaks to come.
  void SetAttributes(std::uint32_t mask, std::uint64_t header_attr);
  // Makes room for `count` more bytes. A message that outgrows a page takes at least
  // `min_capacity` at once.
  void Reserve(std::size_t count, std::size_t min_capacity);

  // Appends a record, and returns its number as readers will decode it. A piece fits an empty page.
  double log(const PageRecord& record, bool force_full);
  void logBreak(std::uint64_t time);

  // Completes the commands and hands them over. The next message reuses the memory of `spare`.
  PageMessage Take(MessageBuffer spare);

  std::size_t size() const { return message_.Size(); }
  // Whether a record was appended since the last Take.
  bool has_records() const { return state_ == State::kWriting; }
  std::uint64_t last_time() const { return last_time_; }
  std::size_t room_in_page() const { return kPageSize - position_.used_length; }

 private:
  enum class State {
    kNoPage,      // The server has no page to continue.
    kServerPage,  // Its page is open, but nothing is known of the records there.
    kOwnPage,     // An earlier message left the page open.
    kWriting,     // The message ends in a command that takes more records.
  };

  // How a record is to be written.
  struct Form {
    bool full = true;
    bool has_quality = false;
    std::int32_t steps = 0;  // Of a compact quantized number.
  };

  struct Run {
    TraceRecordType last_type = TraceRecordType::kBreak;  // Nothing can join a run of this type.
    std::uint8_t time_type = 0;
    std::uint16_t start = 0;  // In the page.
    std::uint16_t records = 0;
    double last_number = 0;
  };

  // The offsets in the message of the fields that change as records are added.
  struct Patches {
    std::size_t last_time = 0;
    std::size_t run_count = 0;
    std::size_t length = 0;
    std::size_t run_counts = 0;
  };

  ByteWriter out() { return ByteWriter(message_); }
  PageRecord BreakAt(std::uint64_t time) const;

  // In page_writer.cpp: the records.
  Form FormOf(const PageRecord& record, bool force_full) const;
  bool CanJoinRun(const PageRecord& record) const;
  void Append(const PageRecord& record, const Form& form);
  void logHeader(const PageRecord& record, const Form& form);
  void logTimeStamp(const PageRecord& record);
  void logData(const PageRecord& record, const Form& form);

  // In page_commands.cpp: the commands around them.
  void newMetaBlock(std::uint64_t time);
  void NextPage(std::uint64_t time);
  void beginPage(std::uint64_t time);
  void ContinuePage();
  void ResumePage();
  void WritePagePatches();
  void WriteAppendHeader(std::uint16_t page_offset);
  void FinishRun();
  void FinishCommand();

  MessageBuffer message_;
  State state_ = State::kNoPage;
  Patches patches_;
  PagePosition before_;
  PagePosition position_;
  std::uint16_t run_count_ = 0;
  Run run_;
  std::uint64_t last_time_ = 0;
  std::uint32_t last_quality_ = 0;
  // What a reader of the page would report now. Not known in a page that another logger began.
  std::optional<std::uint32_t> quality_in_force_;
  std::uint32_t mask_ = 0;
  std::uint64_t header_attr_ = 0;
};

}  // namespace jxhist
