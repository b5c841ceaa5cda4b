// The lookups of MetablockTable: from a time to a page, and from one page to the next.

#include <algorithm>
#include <iterator>
#include <numeric>

#include "traces/channel/metablock_table.h"

namespace jxhist {

std::uint64_t MetablockTable::LatestTime() const {
  if (entries_.empty()) return 0;
  return std::ranges::max_element(entries_, {}, &MetablockEntry::endTime)->endTime;
}

bool MetablockTable::HasPage(const PagePlace& place) const {
  const std::optional<Position> position = FindMetakey(place.metakey, place.position);
  return position && entries_[*position].firstPageIndex <= place.index &&
         place.index <= entries_[*position].pages.back().index;
}

std::optional<PagePlace> MetablockTable::CurrentPage() const {
  if (!current_) return std::nullopt;
  return PlaceOf(*current_, entries_[*current_].pages.back().index);
}

bool MetablockTable::IsCurrentPage(std::uint32_t metakey, std::uint32_t index) const {
  const std::optional<PagePlace> current = CurrentPage();
  return current && current->IsPage(metakey, index);
}

std::optional<PagePlace> MetablockTable::FirstPage(std::uint64_t start) const {
  const std::optional<Position> position = FindMetablock(start);
  if (!position) return std::nullopt;
  return FindStartPage(*position, start);
}

std::optional<PagePlace> MetablockTable::NextPage(const PagePlace& place, std::uint64_t start,
                                                  std::uint64_t end) const {
  const std::optional<Position> position = FindMetakey(place.metakey, place.position);
  if (!position) return NextMetablock(place, start, end);

  const MetablockEntry& entry = entries_[*position];
  if (place.index < entry.firstPageIndex) return FindStartPage(*position, start);
  if (place.index < entry.pages.back().index) {
    const PageEntry& page = entry.pages[place.index - entry.firstPageIndex];
    const PageEntry& next = entry.pages[place.index - entry.firstPageIndex + 1];
    // The records at the end time may go on in the next page.
    if (page.endTime < end || next.startTime <= end) return PlaceOf(*position, next.index);
  }
  return NextMetablock(place, start, end);
}

std::optional<PagePlace> MetablockTable::NextMetablock(const PagePlace& place, std::uint64_t start,
                                                       std::uint64_t end) const {
  const std::optional<Position> position = FindMetakey(place.metakey, place.position);
  Position next = position ? *position + 1 : FirstStartingAfter(place.metablock_start);
  while (next < entries_.size() && entries_[next].endTime < start) ++next;
  if (next == entries_.size()) return std::nullopt;

  const bool beyond = position && entries_[*position].endTime > end;
  if (beyond && entries_[next].startTime > end) return std::nullopt;
  return FindStartPage(next, start);
}

std::optional<PagePlace> MetablockTable::LastPage(std::uint64_t time) const {
  if (entries_.empty()) return std::nullopt;
  return FindPageEntry(FindMetablockByEndTime(time), time);
}

std::optional<PagePlace> MetablockTable::PreviousPage(const PagePlace& place,
                                                      std::uint64_t time) const {
  const std::optional<Position> position = FindMetakey(place.metakey, place.position);
  if (position && place.index > entries_[*position].firstPageIndex) {
    return PlaceOf(*position, std::min(place.index - 1, entries_[*position].pages.back().index));
  }
  const Position after = position ? *position : FirstStartingAfter(place.metablock_start);
  if (after == 0) return std::nullopt;
  return FindPageEntry(after - 1, time);
}

// The first entry that holds `time`, else the one that ended last before it, else the first after.
std::optional<MetablockTable::Position> MetablockTable::FindMetablock(std::uint64_t time) const {
  std::optional<Position> before;
  std::optional<Position> after;
  std::uint64_t latest_end = 0;
  for (Position position = 0; position < entries_.size(); ++position) {
    const MetablockEntry& entry = entries_[position];
    if (entry.startTime > time) {
      if (!after) after = position;
    } else if (entry.endTime >= time) {
      return position;
    } else if (entry.endTime > latest_end) {
      before = position;
      latest_end = entry.endTime;
    }
  }
  return before ? before : after;
}

// The first entry that ends after `time`, else the last. Where MetaBlocks overlap, their end times
// are in no order, which the standard searches do not allow.
MetablockTable::Position MetablockTable::FindMetablockByEndTime(std::uint64_t time) const {
  Position low = 0;
  Position high = entries_.size();
  while (low < high) {
    const Position middle = std::midpoint(low, high - 1);
    if (time < entries_[middle].endTime) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return std::min(high, entries_.size() - 1);
}

// The last page that starts before `time`, since the records at one time may straddle two pages.
PagePlace MetablockTable::FindPageEntry(Position position, std::uint64_t time) const {
  const std::vector<PageEntry>& pages = entries_[position].pages;
  const auto later = std::ranges::lower_bound(pages, time, {}, &PageEntry::startTime);
  return PlaceOf(position, (later == pages.begin() ? later : std::prev(later))->index);
}

// The page that holds the record in force at `time`. That is the last page that starts before it,
// whose records at `time` may go on in the next one; but if it ends before `time` and the next
// begins there, the next, so that where the pages are cut makes no difference.
PagePlace MetablockTable::FindStartPage(Position position, std::uint64_t time) const {
  const std::vector<PageEntry>& pages = entries_[position].pages;
  const auto later = std::ranges::lower_bound(pages, time, {}, &PageEntry::startTime);
  if (later == pages.begin()) return PlaceOf(position, later->index);
  const auto before = std::prev(later);
  const bool begins_there = later != pages.end() && later->startTime == time;
  return PlaceOf(position, (begins_there && before->endTime < time ? later : before)->index);
}

PagePlace MetablockTable::PlaceOf(Position position, std::uint32_t index) const {
  const MetablockEntry& entry = entries_[position];
  return {entry.metakey, index, position, entry.startTime};
}

}  // namespace jxhist
