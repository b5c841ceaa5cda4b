#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "connection/handles.h"
#include "connection/pending_reply.h"
#include "jxhist/result.h"
#include "platform/critical_section.h"
#include "traces/cache/page_cache.h"
#include "traces/channel/metablock_table.h"
#include "traces/channel/query_page.h"

namespace jxhist {

class TraceChannel;

// The pages of one trace: its metablock table, and the way to each page through the cache or the
// server. Any thread may use it.
//
// A read begins with RefreshMetablocks, whose answer is what makes it see all that the server has.
// The updates that the server sends on its own only shorten that answer, so one that is in any
// doubt is passed over.
class TracePages {
 public:
  TracePages(TraceChannel& channel, PageCache& cache) : channel_(channel), cache_(cache) {}

  // These two send requests, so the caller holds none of the channel's locks.

  // Loads the whole table, and trusts no page that was cached before.
  HRESULT EnumerateMetablocks();
  // Brings the table, the current page and the newest value up to date.
  HRESULT RefreshMetablocks();

  // These two are for the receiving thread, and never wait for a request.

  // The body of a 'Q' message.
  void ProcessMetablockUpdate(ByteReader body);
  // An 's' message: the trace has changed in some other way than by growing.
  void Invalidate();

  // A closed page asked for before it is wanted.
  struct PageRequest {
    PageKey key;
    PendingReply reply;
  };

  // ZELTO_E_DISCONNECTED if the page is not cached and the trace is not open, ZELTO_E_READ_FAILED
  // if the server no longer has a page that the table lists, as after the trace was deleted or
  // renamed, or its database deleted. Any other failure means that the server cannot supply this
  // page, and says nothing of the others: the server has no page after the last of a MetaBlock,
  // which may end in the middle of a value. The reply to `ahead` serves if it is for this page and
  // the cache has none better; a request that never reached the server is sent again.
  HRESULT GetPage(std::uint32_t metakey, std::uint32_t index, QueryPage* page,
                  PageRequest* ahead = nullptr);
  // Asks for each page unless it is cached already, in one go, so that the requests leave
  // together. Nothing for the page being written, whose content is best fetched when it is wanted.
  // The answer has a place for each of `places`.
  std::vector<std::optional<PageRequest>> RequestPages(std::span<const PagePlace> places);

  // See MetablockTable.
  std::uint64_t LatestTime() const;
  bool HasPage(const PagePlace& place) const;
  std::optional<PagePlace> CurrentPage() const;
  std::optional<PagePlace> FirstPage(std::uint64_t start) const;
  std::optional<PagePlace> NextPage(const PagePlace& place, std::uint64_t start,
                                    std::uint64_t end) const;
  // NextMetablock where `by_metablock`, else NextPage.
  std::optional<PagePlace> PageAfter(const PagePlace& place, std::uint64_t start, std::uint64_t end,
                                     bool by_metablock) const;
  // Whether a walk that holds the page at `place` needs one after it: PageAfter finds one, or the
  // table no longer lists `place`, so that what comes after it is not known.
  bool NeedsPageAfter(const PagePlace& place, std::uint64_t start, std::uint64_t end,
                      bool by_metablock) const;
  std::optional<PagePlace> LastPage(std::uint64_t time) const;
  std::optional<PagePlace> PreviousPage(const PagePlace& place, std::uint64_t time) const;

 private:
  // A stretch of time in which the trace is known only to have grown.
  struct Epoch {
    bool operator==(const Epoch&) const = default;

    ConnectionId connection = kNoConnection;
    std::uint64_t invalidations = 0;
  };

  Epoch PresentEpoch() const;
  bool IsTrusted() const;
  std::optional<PagePlace> TablePageAfter(const PagePlace& place, std::uint64_t start,
                                          std::uint64_t end, bool by_metablock) const
      REQUIRES(lock_);

  // S_FALSE if the table has to be loaded anew.
  HRESULT RequestUpdate() REQUIRES(request_turn_);
  // The request that states what the client has. `current` keeps the page that it speaks of cached.
  MessageBuffer NewRefreshRequest(LockedPage* current) REQUIRES(lock_);
  void PauseUpdates() REQUIRES(lock_);
  // False if the update does not fit the table.
  bool Apply(const MetablockUpdate& update) REQUIRES(lock_);

  HRESULT GetNetworkPage(const PageKey& key, bool closed, QueryPage* page, PageRequest* ahead);
  // Caches `content`, unless a later state of the page is there.
  LockedPage Store(const PageKey& key, const std::shared_ptr<const PageContent>& content)
      REQUIRES(lock_);
  PageKey KeyOf(const PagePlace& place) const REQUIRES(lock_);

  TraceChannel& channel_;
  PageCache& cache_;

  // Held from a request about the table until its reply has been applied. Taken before lock_.
  CriticalSection request_turn_;

  mutable CriticalSection lock_;
  MetablockTable table_ GUARDED_BY(lock_);
  LastValue newest_ GUARDED_BY(lock_);
  // Each load of the table takes a new one, which leaves the pages cached until then behind.
  std::uint32_t pmid_ GUARDED_BY(lock_) = 0;
  std::uint64_t invalidations_ GUARDED_BY(lock_) = 0;
  std::optional<Epoch> loaded_in_ GUARDED_BY(lock_);
  // Each of the server's own updates builds on the one before. None is applied while a request is
  // out, since it may be older or newer than the reply, nor after one has been passed over.
  bool following_updates_ GUARDED_BY(lock_) = false;
  bool missed_update_ GUARDED_BY(lock_) = false;
};

}  // namespace jxhist
