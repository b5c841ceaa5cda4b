#include "traces/channel/metablock_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace jxhist {
namespace {

bool ListsAllPages(const MetablockEntry& record) {
  return record.pages.empty() || record.pages.front().index == record.firstPageIndex;
}

// Whether the known pages and those of the record make a whole list that ends no earlier.
bool Continues(const MetablockEntry& entry, const MetablockEntry& record) {
  const std::uint64_t last = entry.pages.back().index;
  if (record.pages.empty()) {
    return entry.firstPageIndex <= record.firstPageIndex && record.firstPageIndex <= last;
  }
  if (record.pages.back().index < last) return false;
  return ListsAllPages(record) ||
         (entry.firstPageIndex <= record.firstPageIndex && record.pages.front().index <= last + 1);
}

void Merge(MetablockEntry& entry, const MetablockEntry& record) {
  std::vector<PageEntry>& pages = entry.pages;
  if (!record.pages.empty() && ListsAllPages(record)) {
    pages = record.pages;
  } else {
    const std::size_t kept =
        record.pages.empty() ? pages.size() : record.pages.front().index - entry.firstPageIndex;
    pages.resize(kept + record.pages.size());
    std::ranges::copy_backward(record.pages, pages.end());
    pages.erase(pages.begin(), pages.begin() + (record.firstPageIndex - entry.firstPageIndex));
  }
  entry.firstPageIndex = record.firstPageIndex;
  entry.endTime = record.endTime;
}

}  // namespace

bool MetablockTable::Load(std::vector<MetablockEntry> entries) {
  if (!std::ranges::all_of(entries, ListsAllPages)) return false;
  std::erase_if(entries, [](const MetablockEntry& entry) { return entry.pages.empty(); });

  entries_ = std::move(entries);
  current_.reset();
  for (Position position = 0; position < entries_.size(); ++position) {
    if (entries_[position].current) current_ = position;
    lowest_metakey_ = std::min(lowest_metakey_, entries_[position].metakey);
  }
  return true;
}

bool MetablockTable::Update(const std::vector<MetablockEntry>& records) {
  return std::ranges::all_of(
      records, [this](const MetablockEntry& record) { return InsertMetablock(record); });
}

void MetablockTable::ExtendCurrent(std::uint64_t time) {
  if (current_) entries_[*current_].endTime = std::max(entries_[*current_].endTime, time);
}

bool MetablockTable::InsertMetablock(const MetablockEntry& record) {
  if (record.current && current_ && record.metakey < entries_[*current_].metakey) return false;

  std::optional<Position> position = FindMetakey(record.metakey, current_.value_or(0));
  const bool current = record.current || (position && position == current_);
  if (!position) {
    if (record.pages.empty() || !ListsAllPages(record)) return false;
    position = InsertSorted(record);
    lowest_metakey_ = std::min(lowest_metakey_, record.metakey);
  } else {
    if (!Continues(entries_[*position], record)) return false;
    Merge(entries_[*position], record);
    if (entries_[*position].startTime != record.startTime) {
      MetablockEntry entry = Remove(*position);
      entry.startTime = record.startTime;
      position = InsertSorted(std::move(entry));
    }
  }
  if (current) current_ = position;
  return true;
}

MetablockTable::Position MetablockTable::InsertSorted(MetablockEntry entry) {
  const Position position = FirstStartingAfter(entry.startTime);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
  if (current_ && *current_ >= position) ++*current_;
  return position;
}

MetablockEntry MetablockTable::Remove(Position position) {
  MetablockEntry entry = std::move(entries_[position]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
  if (current_ == position) current_.reset();
  if (current_ && *current_ > position) --*current_;
  return entry;
}

std::optional<MetablockTable::Position> MetablockTable::FindMetakey(std::uint32_t metakey,
                                                                    Position hint) const {
  if (hint < entries_.size() && entries_[hint].metakey == metakey) return hint;
  const auto found = std::ranges::find(entries_, metakey, &MetablockEntry::metakey);
  if (found == entries_.end()) return std::nullopt;
  return static_cast<Position>(found - entries_.begin());
}

MetablockTable::Position MetablockTable::FirstStartingAfter(std::uint64_t time) const {
  const auto found = std::ranges::upper_bound(entries_, time, {}, &MetablockEntry::startTime);
  return static_cast<Position>(found - entries_.begin());
}

}  // namespace jxhist
