#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/admin/page_merger.h"
#include "server/catalog.h"
#include "server/database.h"
#include "server/traces/trace_table.h"

namespace keldrin {

// The copying of one trace, as far as it had got when this was made, so that a busy writer cannot
// keep it from ending. Its units of work are the pages, and one for the trace itself.
class TraceCopy {
 public:
  // Refuses a trace that is not stored.
  TraceCopy(const DatabaseLock& source, std::u16string key);

  std::int64_t units_left() const { return units_left_; }

  // Does up to `units` of the work in one transaction of the destination, and returns how many.
  // Refuses to go on if either trace has been deleted or renamed, or if the copy has a writer.
  std::int64_t Advance(Database& source, Database& destination, std::int64_t units);

 private:
  struct Batch {
    AttributeBlock description;
    std::vector<KeyedPage> pages;
    ValueTail tail;
  };

  Batch Fetch(Database& source, std::int64_t page_count) const;
  void Deliver(const Batch& batch, Database& destination);

  std::u16string key_;
  TraceId original_;
  std::optional<TraceId> copy_;
  std::int64_t units_left_;
  PageKey next_page_;
  PageMerger merger_;
};

// Copies traces into another database. It holds no lock and no transaction between its steps, and
// each step leaves the destination sound, so a run may be dropped at any time.
class ArchiveRun {
 public:
  // No `traces` means all. The destination is created, unless the request is refused.
  ArchiveRun(Catalog& catalog, std::shared_ptr<Database> source, std::vector<std::u16string> traces,
             std::u16string_view destination);

  const Database& source() const { return *source_; }
  std::int64_t complete() const { return complete_; }
  std::int64_t total() const { return total_; }

  // Once it has thrown, the run is not stepped again.
  void Step();

 private:
  std::shared_ptr<Database> source_;
  std::shared_ptr<Database> destination_;
  std::deque<TraceCopy> pending_;
  std::int64_t complete_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace keldrin
