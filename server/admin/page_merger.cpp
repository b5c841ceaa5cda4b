#include "server/admin/page_merger.h"

namespace keldrin {
namespace {

// The tail that follows `last` applies only if the target ends in the same record.
bool MergeTail(const Page& last, const ValueTail& tail, PageStore& target) {
  const std::optional<KeyedPage> current = target.Current();
  if (!current || !last.Covers(current->page) || tail.time <= target.Tail().time) return false;
  target.SetTail(tail, last.last_time());
  return true;
}

}  // namespace

bool PageMerger::Merge(const std::vector<KeyedPage>& batch, const ValueTail& tail,
                       PageStore& target) {
  NoteNewPages(target);
  bool changed = false;
  for (const KeyedPage& source : batch) changed |= Place(source, target);
  if (!batch.empty()) changed |= MergeTail(batch.back().page, tail, target);
  return changed;
}

// Between two batches, a writer or another merger may have added to the target.
void PageMerger::NoteNewPages(const PageStore& target) {
  for (const MetaBlock& block : target.List(last_of_target_.Next())) {
    for (const PageTimes& page : block.pages) {
      last_of_target_ = {.metakey = block.metakey, .index = page.index};
      unmatched_.emplace(page.first, last_of_target_);
    }
  }
}

template <typename Predicate>
std::optional<PageKey> PageMerger::Match(const Page& page, const PageStore& target,
                                         Predicate fits) {
  const auto [begin, end] = unmatched_.equal_range(page.first_time());
  for (auto candidate = begin; candidate != end; ++candidate) {
    const PageKey key = candidate->second;
    if (const std::optional<Page> there = target.Find(key); there && fits(key, *there)) {
      unmatched_.erase(candidate);
      return key;
    }
  }
  return std::nullopt;
}

bool PageMerger::Place(const KeyedPage& source, PageStore& target) {
  const Page& page = source.page;
  const auto has_it = [&](PageKey /*key*/, const Page& there) { return there.Covers(page); };
  if (const std::optional<PageKey> key = Match(page, target, has_it)) {
    previous_ = {source.key, *key};
    return false;
  }

  // A page that another follows in its MetaBlock could grow past the start of that one.
  const auto may_grow = [&](PageKey key, const Page& there) {
    return page.Covers(there) && !target.Find(key.Next());
  };
  const std::optional<PageKey> grown = Match(page, target, may_grow);
  const PageKey key = grown.value_or(KeyToAppend(source.key));
  if (grown) {
    target.Replace({key, page});
  } else {
    target.Add({key, page});
    last_of_target_ = key;
  }
  // A tail speaks of the last record, which is another one now.
  if (key == last_of_target_) target.SetTail({}, 0);
  previous_ = {source.key, key};
  return true;
}

// A page joins the last MetaBlock only if that ends in the page that it follows in the source.
PageKey PageMerger::KeyToAppend(PageKey source) const {
  const bool follows_on =
      previous_ && previous_->source.Next() == source && previous_->target == last_of_target_;
  return follows_on ? last_of_target_.Next() : PageKey{.metakey = last_of_target_.metakey + 1};
}

}  // namespace keldrin
