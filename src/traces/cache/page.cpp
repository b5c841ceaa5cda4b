/*
 * Builds page contents and swaps them under a lock, while readers keep the content that they took
 * alive through its shared pointer.
 */
#include "traces/cache/page.h"

#include <algorithm>
#include <utility>

namespace jxhist {

std::shared_ptr<PageContent> PageContent::From(ByteSpan used, bool closed) {
  if (used.size() > kPageSize) return nullptr;
  auto content = std::make_shared<PageContent>();
  std::ranges::copy(used, content->bytes.begin());
  content->used_length = static_cast<std::uint16_t>(used.size());
  content->closed = closed;
  return content;
}

Page::Page(const PageKey& key, std::shared_ptr<const PageContent> content)
    : key_(key), content_(std::move(content)) {}

std::shared_ptr<const PageContent> Page::content() const {
  const ScopedLock lock(lock_);
  return content_;
}

void Page::ReplaceContent(std::shared_ptr<const PageContent> content) {
  const ScopedLock lock(lock_);
  // The old content moves into the parameter, which outlives the lock, so a last reference is
  // released without holding it.
  content_.swap(content);
}

}  // namespace jxhist
