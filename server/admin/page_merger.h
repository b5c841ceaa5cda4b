#pragma once

#include <map>
#include <optional>
#include <vector>

#include "server/traces/page_store.h"

namespace keldrin {

// Brings the pages of a trace, batch by batch and in order, into a trace that may have some of them
// already, and others of its own. Pages are recognised by their contents, so it does not matter how
// they got there. A page that is there is left alone, an earlier state of one is brought up to
// date, and any other is appended; nothing is ever lost. A failure ends the merger's use.
class PageMerger {
 public:
  // Returns whether `target` has changed. `tail` is the one that follows the last page, or none.
  bool Merge(const std::vector<KeyedPage>& batch, const ValueTail& tail, PageStore& target);

 private:
  // Where a page came from, and where it is now.
  struct Placement {
    PageKey source;
    PageKey target;
  };

  void NoteNewPages(const PageStore& target);
  bool Place(const KeyedPage& source, PageStore& target);
  // Takes the first unmatched page that starts when `page` does and for which `fits` holds.
  template <typename Predicate>
  std::optional<PageKey> Match(const Page& page, const PageStore& target, Predicate fits);
  PageKey KeyToAppend(PageKey source) const;

  // The target's pages that stand for no page of the source yet, by their first time.
  std::multimap<Time, PageKey> unmatched_;
  PageKey last_of_target_;
  std::optional<Placement> previous_;
};

}  // namespace keldrin
