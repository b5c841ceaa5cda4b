#include "traces/channel/trace_pages.h"

#include <utility>

#include "traces/channel/trace_channel.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

// How the server refuses a page that the trace, as it is stored under its name, does not have:
// one that was never there, or one that it lost.
constexpr HRESULT kPageNotFound = MakeResult(0x80070002);

MessageBuffer NewPageRequest(const PageKey& key) {
  MessageBuffer request = NewTraceRequest(RequestCode::kGetPage);
  ByteWriter(request).Write(key.metakey).Write(key.index);
  return request;
}

}  // namespace

HRESULT TracePages::GetPage(std::uint32_t metakey, std::uint32_t index, QueryPage* page,
                            PageRequest* ahead) {
  PageKey key;
  bool closed = false;
  LastValue newest;
  LockedPage cached;
  std::shared_ptr<const PageContent> content;
  {
    const ScopedLock lock(lock_);
    key = {pmid_, metakey, index};
    closed = !table_.IsCurrentPage(metakey, index);
    if (!closed) newest = newest_;
    cached = cache_.getAndLock(key);
    if (cached) content = cached->content();
  }

  // What was cached while the page was open may lack its last records.
  if (content && content->closed == closed) {
    *page = QueryPage(key, std::move(content), std::move(cached));
  } else if (const HRESULT result = GetNetworkPage(key, closed, page, ahead); Failed(result)) {
    return result;
  }
  page->AppendValueToPage(newest);
  return S_OK;
}

// Request: u32 metakey | u32 index
// Reply:   u16 length | that many bytes of the page
HRESULT TracePages::GetNetworkPage(const PageKey& key, bool closed, QueryPage* page,
                                   PageRequest* ahead) {
  Reply reply(E_UNEXPECTED);
  if (ahead != nullptr && ahead->key == key && closed) {
    reply = ahead->reply.Wait();
    // The connection was lost while the request was out, as it may be during any request.
    if (!reply.answered()) return reply.result();
  } else {
    MessageBuffer request = NewPageRequest(key);
    reply = channel_.Request(request);
    // A failure to reopen the trace says nothing about this page.
    if (reply.failed() && !channel_.IsOpen()) return ZELTO_E_DISCONNECTED;
  }
  const ByteSpan used = reply.body().ReadBytes(reply.body().Read<std::uint16_t>());
  if (const HRESULT result = reply.Finish(); Failed(result)) {
    // A page that the table lists was there, so the trace has lost its pages. Others, such as the
    // one after the last of a MetaBlock, may never have been.
    const bool lost =
        result == kPageNotFound && HasPage({.metakey = key.metakey, .index = key.index});
    return lost ? ZELTO_E_READ_FAILED : result;
  }

  const std::shared_ptr<const PageContent> content = PageContent::From(used, closed);
  if (!content) return ZELTO_E_BAD_REPLY;
  const ScopedLock lock(lock_);
  *page = QueryPage(key, content, Store(key, content));
  return S_OK;
}

std::vector<std::optional<TracePages::PageRequest>> TracePages::RequestPages(
    std::span<const PagePlace> places) {
  std::vector<std::optional<PageRequest>> requests(places.size());
  // While the trace is closed, the walk reopens it when it wants the page.
  if (!channel_.IsOpen()) return requests;
  std::vector<std::size_t> asked;
  std::vector<PageKey> keys;
  {
    const ScopedLock lock(lock_);
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (table_.IsCurrentPage(places[i].metakey, places[i].index)) continue;
      const PageKey key = KeyOf(places[i]);
      if (cache_.HoldsClosed(key)) continue;
      asked.push_back(i);
      keys.push_back(key);
    }
  }
  if (keys.empty()) return requests;
  std::vector<MessageBuffer> messages;
  messages.reserve(keys.size());
  for (const PageKey& key : keys) messages.push_back(NewPageRequest(key));
  std::vector<PendingReply> replies = channel_.SendTogether(messages);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    requests[asked[i]].emplace(PageRequest{keys[i], std::move(replies[i])});
  }
  return requests;
}

LockedPage TracePages::Store(const PageKey& key,
                             const std::shared_ptr<const PageContent>& content) {
  const auto progress = [](const PageContent& state) {
    return std::pair(state.used_length, state.closed);
  };
  LockedPage page = cache_.insertAndLock(key, content);
  if (page && progress(*content) >= progress(*page->content())) page->ReplaceContent(content);
  return page;
}

PageKey TracePages::KeyOf(const PagePlace& place) const {
  return {pmid_, place.metakey, place.index};
}

std::uint64_t TracePages::LatestTime() const {
  const ScopedLock lock(lock_);
  return table_.LatestTime();
}

bool TracePages::HasPage(const PagePlace& place) const {
  const ScopedLock lock(lock_);
  return table_.HasPage(place);
}

std::optional<PagePlace> TracePages::CurrentPage() const {
  const ScopedLock lock(lock_);
  return table_.CurrentPage();
}

std::optional<PagePlace> TracePages::FirstPage(std::uint64_t start) const {
  const ScopedLock lock(lock_);
  return table_.FirstPage(start);
}

std::optional<PagePlace> TracePages::NextPage(const PagePlace& place, std::uint64_t start,
                                              std::uint64_t end) const {
  const ScopedLock lock(lock_);
  return table_.NextPage(place, start, end);
}

std::optional<PagePlace> TracePages::PageAfter(const PagePlace& place, std::uint64_t start,
                                               std::uint64_t end, bool by_metablock) const {
  const ScopedLock lock(lock_);
  return TablePageAfter(place, start, end, by_metablock);
}

bool TracePages::NeedsPageAfter(const PagePlace& place, std::uint64_t start, std::uint64_t end,
                                bool by_metablock) const {
  const ScopedLock lock(lock_);
  return TablePageAfter(place, start, end, by_metablock) || !table_.HasPage(place);
}

std::optional<PagePlace> TracePages::TablePageAfter(const PagePlace& place, std::uint64_t start,
                                                    std::uint64_t end, bool by_metablock) const {
  return by_metablock ? table_.NextMetablock(place, start, end)
                      : table_.NextPage(place, start, end);
}

std::optional<PagePlace> TracePages::LastPage(std::uint64_t time) const {
  const ScopedLock lock(lock_);
  return table_.LastPage(time);
}

std::optional<PagePlace> TracePages::PreviousPage(const PagePlace& place,
                                                  std::uint64_t time) const {
  const ScopedLock lock(lock_);
  return table_.PreviousPage(place, time);
}

}  // namespace jxhist
