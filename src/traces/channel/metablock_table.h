#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "traces/channel/metablock_messages.h"

namespace jxhist {

// Where a walk stands. It stays good while the table changes.
struct PagePlace {
  bool IsPage(std::uint32_t other_metakey, std::uint32_t other_index) const {
    return metakey == other_metakey && index == other_index;
  }

  std::uint32_t metakey = 0;
  std::uint32_t index = 0;
  // Where the MetaBlock stood in the table, and its start time. They help to find the place again.
  std::size_t position = 0;
  std::uint64_t metablock_start = 0;
};

// The directory of a trace's MetaBlocks, in the order of their start times, and of their pages.
class MetablockTable {
 public:
  // Replaces all entries. False, with nothing changed, unless each lists all of its pages.
  bool Load(std::vector<MetablockEntry> entries);
  // Merges the records of an update, at a cost that does not depend on the pages already listed.
  // False if one would leave a hole or go back to an earlier state; those before it are kept.
  bool Update(const std::vector<MetablockEntry>& records);
  // Lets the MetaBlock being written reach at least to `time`.
  void ExtendCurrent(std::uint64_t time);

  // 0 if the table is empty.
  std::uint64_t LatestTime() const;
  // The lowest that the table has ever held.
  std::uint32_t lowest_metakey() const { return lowest_metakey_; }

  // Whether the table lists the page. It may stop listing one: an update drops the pages at the
  // front of a MetaBlock that the server has let go of, and a Load keeps only what the server has.
  bool HasPage(const PagePlace& place) const;

  // The last page of the MetaBlock being written.
  std::optional<PagePlace> CurrentPage() const;
  bool IsCurrentPage(std::uint32_t metakey, std::uint32_t index) const;

  // The steps of a walk forward over a range: its first page, the page after `place`, and its first
  // page in a later MetaBlock. In each MetaBlock a walk begins with the page that holds the record
  // in force at `start`, and ends with the page that holds the first record past `end`, or with the
  // last page that holds a record at `end`.
  std::optional<PagePlace> FirstPage(std::uint64_t start) const;
  std::optional<PagePlace> NextPage(const PagePlace& place, std::uint64_t start,
                                    std::uint64_t end) const;
  std::optional<PagePlace> NextMetablock(const PagePlace& place, std::uint64_t start,
                                         std::uint64_t end) const;

  // The steps of a walk backward from `time`. In each MetaBlock it begins with the last page that
  // starts before that time, or else with the first.
  std::optional<PagePlace> LastPage(std::uint64_t time) const;
  std::optional<PagePlace> PreviousPage(const PagePlace& place, std::uint64_t time) const;

 private:
  using Position = std::size_t;

  bool InsertMetablock(const MetablockEntry& record);
  // Puts an entry after all that start no later.
  Position InsertSorted(MetablockEntry entry);
  MetablockEntry Remove(Position position);

  std::optional<Position> FindMetakey(std::uint32_t metakey, Position hint) const;
  std::optional<Position> FindMetablock(std::uint64_t time) const;
  Position FindMetablockByEndTime(std::uint64_t time) const;
  Position FirstStartingAfter(std::uint64_t time) const;
  PagePlace FindPageEntry(Position position, std::uint64_t time) const;
  PagePlace FindStartPage(Position position, std::uint64_t time) const;
  PagePlace PlaceOf(Position position, std::uint32_t index) const;

  // Every entry has a page.
  std::vector<MetablockEntry> entries_;
  std::optional<Position> current_;
  std::uint32_t lowest_metakey_ = std::numeric_limits<std::uint32_t>::max();
};

}  // namespace jxhist
