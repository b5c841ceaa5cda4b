#include "traces/reading/read_queue.h"

#include "jxhist/trace.h"
#include "traces/reading/event_search.h"
#include "traces/reading/point_delivery.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

void AnswerSearch(TracePages& pages, ReadingUser& reader, const ReadRequest& request) {
  auto time = static_cast<std::int64_t>(request.start);
  std::uint32_t flags = request.flags;
  const auto search = (flags & Search::kForward) != 0 ? SearchValue : ReadValueAt;
  const HRESULT result = NoThrow([&] { return search(pages, &time, &flags, request.level); });
  if (reader.IsClosing()) return;
  if (Succeeded(result)) {
    reader.OnValueRead(static_cast<std::uint64_t>(time), flags, request.id, S_OK);
  } else {
    reader.OnValueRead(0, 0, 0, E_FAIL);
  }
}

}  // namespace

void ReadQueue::Push(const ReadRequest& request) {
  const ScopedLock lock(lock_);
  waiting_.push_back(request);
  has_requests_ = true;
}

void ReadQueue::CancelReadRequest(std::uint32_t id) {
  const ScopedLock lock(lock_);
  if (served_ && served_->request.id == id) served_->cancel = true;
  waiting_.remove_if([id](const ReadRequest& request) { return request.id == id; });
  has_requests_ = !waiting_.empty();
}

void ReadQueue::EraseRequestsOf(const MasterUser& requester) {
  const ScopedLock lock(lock_);
  waiting_.remove_if(
      [&](const ReadRequest& request) { return request.requester == requester.user_id(); });
  has_requests_ = !waiting_.empty();
}

bool ReadQueue::ServeReadRequest() {
  if (const std::shared_ptr<Service> service = BeginService()) {
    IgnoreExceptions([&] { Serve(service); });
  }
  const ScopedLock lock(lock_);
  served_.reset();
  return !waiting_.empty();
}

std::shared_ptr<ReadQueue::Service> ReadQueue::BeginService() {
  const ScopedLock lock(lock_);
  if (waiting_.empty()) return nullptr;
  served_ = std::make_shared<Service>();
  served_->request = waiting_.front();
  waiting_.pop_front();
  has_requests_ = !waiting_.empty();
  return served_;
}

void ReadQueue::Serve(const std::shared_ptr<Service>& service) {
  const ReadRequest& request = service->request;
  const UserRef<ReadingUser> reader = readers_.Find(request.requester);
  if (!reader) return;
  if (request.kind == ReadRequest::Kind::kPoints) {
    PointDelivery(master_, pages_, *reader, request, {service, &service->cancel}).Run();
  } else {
    AnswerSearch(pages_, *reader, request);
  }
}

}  // namespace jxhist
