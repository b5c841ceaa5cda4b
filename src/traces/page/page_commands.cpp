#include "connection/diagnostics.h"
#include "traces/page/page_writer.h"

namespace jxhist {
namespace {

// A page command is its code and some writes, each of them u16 offset in the page, u16 length and
// that many bytes. The last write grows with every record. The fields that depend on the records
// are filled in when their run or their command is finished.
enum class PageCommand : std::uint8_t {
  kNewMetaBlock = 1,     // No writes: the new page that follows starts a MetaBlock.
  kNextPage = 2,         // No writes: the new page that follows stays in this MetaBlock.
  kNewPage = 0x81,       // The information block and the records.
  kContinuePage = 0x83,  // The last time; the run count; the records.
  kResumePage = 0x84,    // The last time; the run count; the open run's two counts; the records.
};

// Appends a write of one blank field, and returns where the field stands.
template <typename Field>
std::size_t WriteBlank(ByteWriter out, std::uint16_t page_offset) {
  out.Write(page_offset).Write(std::uint16_t{sizeof(Field)}).Write(Field{});
  return out.position() - sizeof(Field);
}

}  // namespace

void PageWriter::newMetaBlock(std::uint64_t time) {
  if (state_ == State::kWriting) FinishCommand();
  out().Write(PageCommand::kNewMetaBlock);
  ++position_.metakey;
  beginPage(time);
}

void PageWriter::NextPage(std::uint64_t time) {
  FinishCommand();
  out().Write(PageCommand::kNextPage);
  beginPage(time);
}

void PageWriter::beginPage(std::uint64_t time) {
  const bool same_start = time == position_.first_time;
  position_.sequence =
      same_start ? static_cast<std::uint16_t>(position_.sequence + kSameStartStep) : 0;
  position_.first_time = time;
  position_.used_length = PageOffset::kRuns;
  run_count_ = 0;
  run_ = {};
  quality_in_force_ = 0;

  out().Write(PageCommand::kNewPage);
  WriteAppendHeader(PageOffset::kRunCount);
  patches_.run_count = size();
  out().Write(run_count_).Write(time).Write(position_.sequence);
  patches_.last_time = size();
  out().Write(time).Write(static_cast<std::uint16_t>(mask_)).Write(header_attr_);
  Count(DiagnosticCounter::kLPA);
}

void PageWriter::ContinuePage() {
  out().Write(PageCommand::kContinuePage);
  WritePagePatches();
  WriteAppendHeader(position_.used_length);
  Count(DiagnosticCounter::kLPA);
}

void PageWriter::ResumePage() {
  out().Write(PageCommand::kResumePage);
  WritePagePatches();
  const auto counts = static_cast<std::uint16_t>(run_.start + TraceRecordHeader::kCountsOffset);
  patches_.run_counts = WriteBlank<std::uint32_t>(out(), counts);
  WriteAppendHeader(position_.used_length);
}

void PageWriter::WritePagePatches() {
  patches_.last_time = WriteBlank<std::uint64_t>(out(), PageOffset::kLastTime);
  patches_.run_count = WriteBlank<std::uint16_t>(out(), PageOffset::kRunCount);
}

void PageWriter::WriteAppendHeader(std::uint16_t page_offset) {
  out().Write(page_offset);
  patches_.length = size();
  out().Write(std::uint16_t{0});
  state_ = State::kWriting;
}

void PageWriter::FinishRun() {
  if (run_.records == 0) return;
  const auto bytes = static_cast<std::uint16_t>(position_.used_length - run_.start);
  out().Patch(patches_.run_counts, run_.records);
  out().Patch(patches_.run_counts + sizeof run_.records, bytes);
}

void PageWriter::FinishCommand() {
  FinishRun();
  out().Patch(patches_.last_time, last_time_);
  out().Patch(patches_.run_count, run_count_);
  const std::size_t length = size() - patches_.length - sizeof(std::uint16_t);
  out().Patch(patches_.length, static_cast<std::uint16_t>(length));
}

}  // namespace jxhist
