#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/store.h"
#include "server/traces/page.h"
#include "server/traces/trace_table.h"
#include "server/traces/value_tail.h"

namespace keldrin {

// Places a page in its trace. Keys rise in the order in which the pages were written.
struct PageKey {
  // A client that knows no page says so with the key of zeros, so no MetaBlock has the key 0.
  static constexpr std::uint32_t kFirstMetakey = 1;

  bool operator==(const PageKey&) const = default;
  // The place after this one in the same MetaBlock.
  PageKey Next() const { return {.metakey = metakey, .index = index + 1}; }

  std::uint32_t metakey = 0;
  std::uint32_t index = 0;
};

struct KeyedPage {
  PageKey key;
  Page page;
};

struct PageTimes {
  std::uint32_t index = 0;
  Time first = 0;
  Time last = 0;
};

// A stretch of pages in which time does not go back.
struct MetaBlock {
  std::uint32_t metakey = 0;
  PageTimes first_page;
  std::vector<PageTimes> pages;  // up to its last, though not always from its first; never empty
};

// The times are 0 if there are no pages.
struct PageSummary {
  std::int64_t count = 0;
  Time first = 0;
  Time last = 0;
};

// The pages and the value tail of one trace. It is used under the lock of its database.
class PageStore {
 public:
  static void CreateTables(Store& store);

  // A trace that is not stored has no pages, and cannot be given any.
  PageStore(Store& store, std::optional<TraceId> trace) : store_(store), trace_(trace) {}

  std::optional<Page> Find(PageKey key) const;
  // The same for the trace stored under `trace_key`, in one statement, which reads in a transaction
  // of its own.
  static std::optional<Page> Find(Store& store, std::u16string_view trace_key, PageKey key);
  // The page that was written last, and that the writer may continue.
  std::optional<KeyedPage> Current() const;
  // The pages from `from` on, in the order of their keys.
  std::vector<MetaBlock> List(PageKey from = {}) const;
  // The same with their contents, and at most `count` of them.
  std::vector<KeyedPage> Read(PageKey from, std::int64_t count) const;
  PageSummary Summarize() const;

  void Add(const KeyedPage& added);
  void Replace(const KeyedPage& changed);
  // Removes all pages, and the tail.
  void Clear();

  // A tail that is not later than the last record says nothing new, and is kept as none.
  void SetTail(const ValueTail& tail, Time last_record);
  ValueTail Tail() const;

 private:
  PageTimes FirstPageOf(std::uint32_t metakey) const;

  Store& store_;
  const std::optional<TraceId> trace_;
};

}  // namespace keldrin
