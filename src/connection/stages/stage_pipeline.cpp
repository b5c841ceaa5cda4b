#include "connection/stages/stage_pipeline.h"

#include <algorithm>
#include <utility>

#include "connection/master_manager.h"
#include "connection/stages/retry_wait.h"
#include "values/boundary.h"

namespace jxhist {

void StagePipeline::Add(RequestPtr request) {
  {
    const ScopedLock hold(arrivals_lock_);
    arrivals_.Add(std::move(request));
  }
  manager_.WakeConnectThread();
}

std::uint32_t StagePipeline::ProcessConnectStages(const std::atomic<bool>& stop) noexcept {
  left_ = 0;
  next_retry_ = Time::max();
  AdmitArrivals();
  for (std::size_t index = 0; index < kStageCount && !stop; ++index) {
    const HRESULT result = NoThrow([&] {
      ProcessConnectStage(stop, static_cast<ConnectStage>(index));
      return S_OK;
    });
    // Whatever was not served is still in its queue.
    if (Failed(result)) LeaveForRetry();
  }
  return stop ? 0 : left_;
}

std::chrono::milliseconds StagePipeline::TimeToRetry() const {
  const Time now = std::chrono::steady_clock::now();
  const Time due = std::clamp<Time>(next_retry_, now, now + ConnectRetryWait());
  return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

void StagePipeline::AdmitArrivals() noexcept {
  StageQueue arrived;
  {
    const ScopedLock hold(arrivals_lock_);
    arrivals_.MoveAllTo(arrived);
  }
  while (!arrived.empty()) {
    ConnectRequest& request = **arrived.begin();
    arrived.MoveTo(Queue(request.stage), request);
  }
}

void StagePipeline::ProcessConnectStage(const std::atomic<bool>& stop, ConnectStage stage) {
  for (RequestGroup& group : Queue(stage).Groups()) {
    if (stop) return;
    RequestGroup batch = std::move(group);
    std::erase_if(batch, [this](const RequestPtr& request) { return DropIfAbandoned(*request); });
    if (!batch.empty()) RunHandler(stop, stage, batch);
  }
}

void StagePipeline::RunHandler(const std::atomic<bool>& stop, ConnectStage stage,
                               RequestGroup& batch) {
  const auto one_by_one = [&](void (StagePipeline::*handler)(ConnectRequest&)) {
    for (const RequestPtr& request : batch) {
      if (!stop) (this->*handler)(*request);
    }
  };
  switch (stage) {
    case ConnectStage::kConnect:
      return StageConnect(batch);
    case ConnectStage::kRegister:
      return StageRegister(batch);
    case ConnectStage::kRegistrationReply:
      return StageRegistrationReply(batch);
    case ConnectStage::kAttachMaster:
      return StageAttachMaster(batch);
    case ConnectStage::kGetSocket:
      return one_by_one(&StagePipeline::StageGetSocket);
    case ConnectStage::kOpenDataBase:
      return one_by_one(&StagePipeline::StageOpenDataBase);
    case ConnectStage::kSendTraceInfo:
      return StageSendTraceInfo(batch);
    case ConnectStage::kStart:
      return one_by_one(&StagePipeline::StageStart);
  }
}

bool StagePipeline::DropIfAbandoned(ConnectRequest& request) {
  if (request.user && !request.user->IsClosing()) return false;
  if (request.master) {
    if (request.master->UserCount() > 0) {
      request.ForgetUser();
      return false;
    }
    // Nothing will start this master now, so a later user must not find it.
    manager_.EraseMaster(*request.master);
  }
  Finish(request);
  return true;
}

void StagePipeline::MoveToStage(ConnectRequest& request, ConnectStage stage) noexcept {
  Queue(request.stage).MoveTo(Queue(stage), request);
  request.stage = stage;
}

void StagePipeline::LeaveUntil(Time retry_time) noexcept {
  LeaveForRetry();
  next_retry_ = std::min(next_retry_, retry_time);
}

}  // namespace jxhist
