/*
 * Copies traces between databases in batches of pages. ArchiveRun counts the units of all its
 * traces up front, and each Step spends a share of them on the TraceCopy objects at the front of
 * its queue. A TraceCopy reads a batch under the source's lock and lets that go before it opens
 * the destination's transaction.
 */
#include "server/admin/archive_run.h"

#include <algorithm>
#include <set>
#include <utility>

#include "server/admin/named_trace.h"
#include "server/traces/open_trace.h"

namespace keldrin {
namespace {

// About a mebibyte, so that loggers hardly notice a step and a cancel takes effect soon.
constexpr std::int64_t kUnitsPerStep = 256;

}  // namespace

TraceCopy::TraceCopy(const DatabaseLock& source, std::u16string key)
    : key_(std::move(key)),
      original_(RequireTrace(source.store(), key_)),
      units_left_(PageStore(source.store(), original_).Summarize().count + 1) {}

// The last unit stands for no page: 300 pages make 301 units, and calls for 256 and 45 units fetch
// 256 and 44 pages. A trace without pages still delivers one empty batch, which creates its copy.
std::int64_t TraceCopy::Advance(Database& source, Database& destination, std::int64_t units) {
  const std::int64_t pages_left = units_left_ - 1;
  const Batch batch = Fetch(source, std::min(units, pages_left));
  Deliver(batch, destination);
  if (!batch.pages.empty()) next_page_ = batch.pages.back().key.Next();

  // Counts units, not pages read, so the copying ends even if pages have gone since the count.
  const std::int64_t done = std::min(units, units_left_);
  units_left_ -= done;
  return done;
}

TraceCopy::Batch TraceCopy::Fetch(Database& source, std::int64_t page_count) const {
  const DatabaseLock lock(source);
  std::optional<AttributeBlock> description = DescribeTrace(lock.store(), key_);
  // The id is compared too, since another trace may have taken the name between batches.
  if (!description || FindTrace(lock.store(), key_) != original_) throw Refusal(kNotFound);

  const PageStore pages(lock.store(), original_);
  std::vector<KeyedPage> read = pages.Read(next_page_, page_count);
  // The tail belongs after the last page, so it is left empty while further pages follow.
  const bool at_end = !read.empty() && pages.Read(read.back().key.Next(), 1).empty();
  return {.description = std::move(*description),
          .pages = std::move(read),
          .tail = at_end ? pages.Tail() : ValueTail()};
}

void TraceCopy::Deliver(const Batch& batch, Database& destination) {
  Transaction transaction(destination);
  Store& store = transaction.store();
  RequireNoWriter(transaction, key_);
  const std::optional<TraceId> found = FindTrace(store, key_);
  // The first batch may join a trace that is already there; later ones must find that same trace.
  Require(!copy_ || found == copy_, kNotFound);
  copy_ = found ? *found : AddTrace(store, batch.description);

  PageStore pages(store, copy_);
  const bool changed = merger_.Merge(batch.pages, batch.tail, pages);
  if (changed) SetAttributes(store, key_, batch.description.attributes);
  transaction.Commit();
  if (changed) InvalidateReaders(transaction, key_);
}

ArchiveRun::ArchiveRun(Catalog& catalog, std::shared_ptr<Database> source,
                       std::vector<std::u16string> traces, std::u16string_view destination)
    : source_(std::move(source)) {
  if (traces.empty()) {
    const DatabaseLock lock(*source_);
    for (TraceEntry& trace : ListTraces(lock.store())) traces.push_back(std::move(trace.name));
  }
  std::set<std::u16string> keys;
  for (const std::u16string& name : traces) {
    const auto [key, is_new] = keys.insert(KeyOfValidName(name));
    if (is_new) total_ += pending_.emplace_back(DatabaseLock(*source_), *key).units_left();
  }
  // Comes after the traces are looked up, so a missing one is refused before a database is
  // created.
  destination_ = catalog.Open(destination, Catalog::IfMissing::kCreate);
  Require(destination_ != source_, kMalformed);
}

void ArchiveRun::Step() {
  // Traces of 10 and 300 pages make 312 units: the first step does 11 and 245, the second 56.
  const std::int64_t goal = std::min(complete_ + kUnitsPerStep, total_);
  while (complete_ < goal) {
    TraceCopy& trace = pending_.front();
    complete_ += trace.Advance(*source_, *destination_, goal - complete_);
    if (trace.units_left() == 0) pending_.pop_front();
  }
  // The originals may be deleted as soon as the run is reported complete.
  if (pending_.empty()) DatabaseLock(*destination_).Checkpoint();
}

}  // namespace keldrin
