#pragma once

#include <cstdint>
#include <memory>

#include "traces/cache/page_cache.h"
#include "traces/page/page_format.h"

namespace jxhist {

// One page, as a reader has it. It keeps the page in the cache, and its bytes do not change while
// it is held. Copies are cheap.
class QueryPage {
 public:
  QueryPage() = default;
  // `cached` holds nothing if the cache had no room.
  QueryPage(const PageKey& key, std::shared_ptr<const PageContent> content, LockedPage cached);

  // For a Cracker. The last page of a trace ends with the server's newest value, if there is one.
  ByteSpan bytes() const { return content_ ? ByteSpan(content_->bytes) : ByteSpan(); }
  std::uint32_t metakey() const { return key_.metakey; }
  std::uint32_t index() const { return key_.index; }
  bool empty() const { return !content_ || content_->used_length == 0; }
  // Whether the server may have added to the page since.
  bool is_open() const { return content_ && !content_->closed; }
  // Whether data may be missing before this page: it begins another MetaBlock, or the page before
  // it could not be had. In the second case its bytes begin with a break too. False for the first
  // page of a walk.
  bool follows_gap() const { return follows_gap_; }

  void SetFollowsGap() { follows_gap_ = true; }

  // These two change a copy of the bytes, so no other reader sees what they do.

  // Has a Cracker give a break before the first record.
  void BeginWithBreak();
  // Adds a run of that one value, if it is later than the last record and there is room.
  void AppendValueToPage(const LastValue& value);

 private:
  PageKey key_;
  std::shared_ptr<const PageContent> content_;
  LockedPage cached_;
  bool follows_gap_ = false;
};

}  // namespace jxhist
