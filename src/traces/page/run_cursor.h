#pragma once

#include <cstdint>
#include <optional>

#include "traces/page/page_format.h"
#include "values/byte_reader.h"
#include "values/time_conversion.h"

namespace jxhist {

// One run of a page, in the same terms for both formats.
struct Run {
  TraceRecordType type{};
  std::uint8_t time_type = 0;
  std::uint8_t flags = 0;
  std::uint16_t records = 0;
  std::uint64_t time = 0;
  // The time as it is stored, in a page of the earlier format only.
  std::optional<TimeStamp48> stamp;
  std::optional<std::uint32_t> quality;
  // The data of the full record, then the compact records.
  ByteSpan body;
  // False if the run is shorter than its header or leaves the page. No run follows such a one.
  bool intact = false;
};

// Steps over the runs of a page, whose bytes outlive it, without decoding their records. A page
// without the magic has no runs.
class RunCursor {
 public:
  RunCursor() = default;
  explicit RunCursor(ByteSpan page);

  // Whether the page's header says that data is missing before its first run.
  bool page_begins_with_break() const { return page_begins_with_break_; }

  bool AtEnd() const { return runs_left_ == 0; }
  // Until the end.
  const Run& run() const { return run_; }
  void Advance();

 private:
  void ReadRun();

  // What follows the present run.
  ByteReader rest_;
  Run run_;
  std::uint16_t runs_left_ = 0;
  bool current_format_ = true;
  bool page_begins_with_break_ = false;
};

// u32 low part | u16 high part
TimeStamp48 ReadTimeStamp48(ByteReader& reader);

}  // namespace jxhist
