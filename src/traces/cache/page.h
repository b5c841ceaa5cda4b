#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/critical_section.h"
#include "traces/page/page_format.h"
#include "values/message_buffer.h"

namespace jxhist {

struct PageKey {
  friend auto operator<=>(const PageKey&, const PageKey&) = default;

  std::uint32_t pmid = 0;     // The PageMaster that fetched the page.
  std::uint32_t metakey = 0;  // Its MetaBlock.
  std::uint32_t index = 0;    // Its place there.
};

// What a page held at one moment. It never changes once it is shared.
struct PageContent {
  // A content that starts with `used` and goes on with zeros; null if `used` exceeds a page.
  static std::shared_ptr<PageContent> From(ByteSpan used, bool closed);

  std::array<std::uint8_t, kPageSize> bytes{};
  // How many of the bytes came from the server. The trace's newest value may follow them.
  std::uint16_t used_length = 0;
  // The server will add nothing more to the page.
  bool closed = false;
};

// One page of a trace. A reader takes the content and decodes it without a lock, for as long as it
// likes; an update puts a new content in its place.
class Page {
 public:
  Page(const PageKey& key, std::shared_ptr<const PageContent> content);

  const PageKey& key() const { return key_; }

  // Never null.
  std::shared_ptr<const PageContent> content() const;
  void ReplaceContent(std::shared_ptr<const PageContent> content);

 private:
  const PageKey key_;
  mutable CriticalSection lock_;
  std::shared_ptr<const PageContent> content_ GUARDED_BY(lock_);
};

}  // namespace jxhist
