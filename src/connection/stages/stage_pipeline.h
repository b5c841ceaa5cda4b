#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "connection/stages/connect_request.h"
#include "connection/stages/stage_queue.h"
#include "platform/critical_section.h"

namespace jxhist {

class MasterManager;

// The queues of the connect stages and the handlers that move requests through them. Nothing gives
// up for good: a request runs until it completes or its user closes.
//
// Any thread may call Add. All else belongs to the ConnectThread, which therefore needs no lock
// while it talks to users and servers.
class StagePipeline {
 public:
  explicit StagePipeline(MasterManager& manager) : manager_(manager) {}

  void Add(RequestPtr request);
  // Returns how many requests are left for a timed retry.
  std::uint32_t ProcessConnectStages(const std::atomic<bool>& stop) noexcept;
  // After a pass that left some: how long the next one can wait.
  std::chrono::milliseconds TimeToRetry() const;

 private:
  using Time = std::chrono::steady_clock::time_point;

  StageQueue& Queue(ConnectStage stage) { return queues_[static_cast<std::size_t>(stage)]; }
  void AdmitArrivals() noexcept;
  void ProcessConnectStage(const std::atomic<bool>& stop, ConnectStage stage);
  void RunHandler(const std::atomic<bool>& stop, ConnectStage stage, RequestGroup& batch);
  // Ends a request that nobody waits for any more, and says whether it did.
  bool DropIfAbandoned(ConnectRequest& request);

  void MoveToStage(ConnectRequest& request, ConnectStage stage) noexcept;
  void Finish(ConnectRequest& request) noexcept { Queue(request.stage).Remove(request); }
  void LeaveForRetry() noexcept { ++left_; }
  void LeaveUntil(Time retry_time) noexcept;

  // From a name to its server and database.
  void StageConnect(RequestGroup& batch);
  void StageRegister(const RequestGroup& batch);
  void StageRegistrationReply(const RequestGroup& batch);
  void ResetRequest(ConnectRequest& request, Time retry_time) noexcept;
  void FailRegistration(const RequestGroup& batch, ConnectEvent event, HRESULT result);

  // From there to a started master.
  void StageAttachMaster(const RequestGroup& batch);
  void StageGetSocket(ConnectRequest& request);
  void StageOpenDataBase(ConnectRequest& request);
  void StageSendTraceInfo(RequestGroup& batch);
  void StageStart(ConnectRequest& request);
  // Returns the master that took the user on, if one did.
  ComPtr<MasterBase> AttachMaster(ConnectRequest& request);
  void FailTraceOpen(ConnectRequest& request, HRESULT result);
  void ReopenDataBase(ConnectRequest& request);

  MasterManager& manager_;
  std::array<StageQueue, kStageCount> queues_;
  std::uint32_t left_ = 0;
  Time next_retry_ = Time::max();

  CriticalSection arrivals_lock_;
  StageQueue arrivals_ GUARDED_BY(arrivals_lock_);
};

}  // namespace jxhist
