// How TracePages keeps up with the server.

#include <atomic>
#include <utility>

#include "traces/channel/trace_channel.h"
#include "traces/channel/trace_pages.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

constexpr std::uint32_t kMetablocksWanted = 127;
constexpr std::uint32_t kReserved = 0;

std::uint32_t NewPmid() {
  static std::atomic<std::uint32_t> last = 0;
  return ++last;
}

}  // namespace

// Request: u32 most entries wanted
// Reply:   metablock list
HRESULT TracePages::EnumerateMetablocks() {
  const ScopedLock turn(request_turn_);
  const Epoch epoch = PresentEpoch();
  {
    const ScopedLock lock(lock_);
    PauseUpdates();
    loaded_in_.reset();
  }

  MessageBuffer request = NewTraceRequest(RequestCode::kEnumerateMetablocks);
  ByteWriter(request).Write(kMetablocksWanted);
  Reply reply = channel_.Request(request);
  if (reply.failed()) return reply.result();
  auto entries = ReadMetablockList(reply.body());

  const ScopedLock lock(lock_);
  if (!entries || !table_.Load(std::move(*entries))) return ZELTO_E_BAD_REPLY;
  pmid_ = NewPmid();
  newest_ = {};
  loaded_in_ = epoch;
  following_updates_ = !missed_update_;
  return S_OK;
}

HRESULT TracePages::RefreshMetablocks() {
  const ScopedLock turn(request_turn_);
  if (const HRESULT result = channel_.Reconnect(); Failed(result)) return result;
  if (IsTrusted()) {
    if (const HRESULT result = RequestUpdate(); result != S_FALSE) return result;
  }

  if (const HRESULT result = EnumerateMetablocks(); Failed(result)) return result;
  // The list comes without the newest value.
  const HRESULT result = RequestUpdate();
  return result == S_FALSE ? EnumerateMetablocks() : result;
}

// Reply: metablock update, or an 's' message with the request's id
HRESULT TracePages::RequestUpdate() {
  LockedPage current;
  MessageBuffer request;
  {
    const ScopedLock lock(lock_);
    PauseUpdates();
    request = NewRefreshRequest(&current);
  }

  Reply reply = channel_.Request(request);
  if (reply.failed()) {
    return reply.As(ReplyCode::kMetablocksChanged).failed() ? reply.result() : S_FALSE;
  }
  const std::optional<MetablockUpdate> update = ReadMetablockUpdate(reply.body());
  if (!update) return ZELTO_E_BAD_REPLY;
  if (!IsTrusted()) return S_FALSE;

  const ScopedLock lock(lock_);
  if (!Apply(*update)) return S_FALSE;
  following_updates_ = !missed_update_;
  return S_OK;
}

// u32 0 | u32 metakey, u32 index and u16 used length of the current page |
// u32 0 | u32 lowest metakey
MessageBuffer TracePages::NewRefreshRequest(LockedPage* current) {
  const std::optional<PagePlace> place = table_.CurrentPage();
  const PageKey key = KeyOf(place.value_or(PagePlace()));
  if (place) *current = cache_.getAndLock(key);

  MessageBuffer request = NewTraceRequest(RequestCode::kRefreshMetablocks);
  ByteWriter(request)
      .Write(kReserved)
      .Write(key.metakey)
      .Write(key.index)
      .Write<std::uint16_t>(*current ? (*current)->content()->used_length : 0)
      .Write(kReserved)
      .Write<std::uint32_t>(place ? table_.lowest_metakey() : 0);
  return request;
}

void TracePages::PauseUpdates() {
  following_updates_ = false;
  missed_update_ = false;
}

void TracePages::ProcessMetablockUpdate(ByteReader body) {
  const ScopedLock lock(lock_);
  missed_update_ = true;
  if (!std::exchange(following_updates_, false)) return;
  const std::optional<MetablockUpdate> update = ReadMetablockUpdate(body);
  following_updates_ = update && Apply(*update);
}

void TracePages::Invalidate() {
  const ScopedLock lock(lock_);
  ++invalidations_;
  following_updates_ = false;
  missed_update_ = true;
}

bool TracePages::Apply(const MetablockUpdate& update) {
  // The table is not to be trusted if this stops half way.
  const std::optional<Epoch> loaded_in = std::exchange(loaded_in_, std::nullopt);
  const std::optional<PagePlace> was_current = table_.CurrentPage();
  if (!table_.Update(update.records)) return false;

  if (was_current && !table_.IsCurrentPage(was_current->metakey, was_current->index)) {
    cache_.dropPage(KeyOf(*was_current));
  }
  if (const auto current = table_.CurrentPage(); current && !update.contents.empty()) {
    Store(KeyOf(*current), PageContent::From(update.contents, /*closed=*/false));
  }
  newest_ = update.newest;
  table_.ExtendCurrent(newest_.time);
  loaded_in_ = loaded_in;
  return true;
}

TracePages::Epoch TracePages::PresentEpoch() const {
  const ConnectionId connection = channel_.opened_on();
  const ScopedLock lock(lock_);
  return {connection, invalidations_};
}

bool TracePages::IsTrusted() const {
  const Epoch epoch = PresentEpoch();
  const ScopedLock lock(lock_);
  return loaded_in_ == epoch;
}

}  // namespace jxhist
