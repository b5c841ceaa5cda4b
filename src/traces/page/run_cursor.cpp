/*
 * Reads a page's header, then steps through its runs by loading one run header at a time. The
 * constructor loads the first run, and Advance counts one off and loads the next, so runs_left_
 * includes the run now held. A page without the magic leaves that count at 0, and so starts at its
 * end.
 */
#include "traces/page/run_cursor.h"

namespace jxhist {
namespace {

template <WireScalar T>
T FieldAt(ByteReader& page, std::size_t offset) {
  page.Seek(offset);
  return page.Read<T>();
}

}  // namespace

RunCursor::RunCursor(ByteSpan page) : rest_(page) {
  if (FieldAt<std::uint32_t>(rest_, PageOffset::kMagic) != kPageMagic) return;
  current_format_ = FieldAt<std::uint32_t>(rest_, PageOffset::kVersion) == kPageVersion;
  const auto flags = FieldAt<std::uint16_t>(rest_, PageOffset::kFlags);
  page_begins_with_break_ = current_format_ && (flags & kPageBeginsWithBreak) != 0;
  runs_left_ = FieldAt<std::uint16_t>(rest_, PageOffset::kRunCount);
  rest_.Seek(FieldAt<std::uint32_t>(rest_, PageOffset::kFirstRunOffset));
  ReadRun();
}

void RunCursor::Advance() {
  // Not to be called at the end, where the unsigned count would wrap from 0 to 65535.
  --runs_left_;
  ReadRun();
}

// A TraceRecordHeader, whose time is a TimeStamp48 in the earlier format.
void RunCursor::ReadRun() {
  if (AtEnd()) return;
  // A copy, because the run's size counts from the start of its header, where rest_ has to stay
  // until ReadBytes takes the whole run.
  ByteReader header = rest_;
  run_ = {};
  run_.type = header.Read<TraceRecordType>();
  run_.time_type = header.Read<std::uint8_t>();
  run_.flags = header.Read<std::uint8_t>();
  run_.records = header.Read<std::uint16_t>();
  const auto size = header.Read<std::uint16_t>();
  if (!current_format_) run_.stamp = ReadTimeStamp48(header);
  run_.time = run_.stamp ? run_.stamp->ToFileTime() : header.Read<std::uint64_t>();
  if (!header.ok()) {
    runs_left_ = 0;
    return;
  }

  // Measured, as the earlier format's time takes 6 bytes and the current one's takes 8.
  const std::size_t header_size = header.position() - rest_.position();
  ByteReader whole(rest_.ReadBytes(size));
  whole.Skip(header_size);
  if ((run_.flags & TraceRecordHeader::kHasQuality) != 0) {
    run_.quality = whole.Read<std::uint32_t>();
  }
  run_.body = whole.Rest();
  run_.intact = whole.ok();
  // The broken run is still given, and a count of 1 lets the next Advance end the walk.
  if (!run_.intact) runs_left_ = 1;
}

TimeStamp48 ReadTimeStamp48(ByteReader& reader) {
  TimeStamp48 stamp;
  for (std::uint16_t& word : stamp.words) word = reader.Read<std::uint16_t>();
  return stamp;
}

}  // namespace jxhist
