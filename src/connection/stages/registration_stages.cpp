// The stages that ask a name's process for its server and database.

#include "connection/stages/cs_connect.h"
#include "connection/stages/registration_messages.h"
#include "connection/stages/retry_wait.h"
#include "connection/stages/stage_pipeline.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

// Taken once for a batch, so that its requests try again together.
std::chrono::steady_clock::time_point NextRetryTime() {
  return std::chrono::steady_clock::now() + ConnectRetryWait();
}

void Tell(const RequestGroup& batch, ConnectEvent event) {
  for (const RequestPtr& request : batch) request->Tell(event);
}

void Apply(const Registration& entry, ConnectRequest& request) {
  request.server = entry.server;
  request.database = entry.database;
  if (request.is_trace) {
    request.resolved_name = entry.name;
  } else {
    request.user->SetResolvedName(entry.name);
  }
}

}  // namespace

void StagePipeline::StageConnect(RequestGroup& batch) {
  // Every registration wakes this thread, so two that keep failing would restart each other without
  // a pause if each did not wait for its own time.
  const Time now = std::chrono::steady_clock::now();
  std::erase_if(batch, [&](const RequestPtr& request) {
    const bool early = now < request->retry_time;
    if (early) LeaveUntil(request->retry_time);
    return early;
  });
  if (batch.empty()) return;

  Tell(batch, ConnectEvent::kOpeningRegistration);
  const ConnectRequest& first = *batch.front();
  const std::shared_ptr<CSConnect> connection = CSConnect::Create(manager_);
  if (Failed(connection->Connect(first.ComputerKey(), first.ServiceKey()))) {
    FailRegistration(batch, ConnectEvent::kOpeningRegistration, ZELTO_E_CONNECT_FAILED);
    return;
  }
  for (const RequestPtr& request : batch) {
    request->registration = connection;
    MoveToStage(*request, ConnectStage::kRegister);
    request->Tell(ConnectEvent::kRegistrationOpened);
    request->Tell(ConnectEvent::kAwaitingRegistration);
  }
}

void StagePipeline::StageRegister(const RequestGroup& batch) {
  CSConnect& connection = *batch.front()->registration;
  if (!connection.IsConnected()) {
    Tell(batch, ConnectEvent::kAwaitingRegistration);
  } else if (Failed(NoThrow([&] { return connection.SendRegistration(batch); }))) {
    FailRegistration(batch, ConnectEvent::kAwaitingRegistration, E_FAIL);
  } else {
    for (const RequestPtr& request : batch) MoveToStage(*request, ConnectStage::kRegistrationReply);
  }
}

void StagePipeline::StageRegistrationReply(const RequestGroup& batch) {
  const CSConnect& connection = *batch.front()->registration;
  const Time retry_time = NextRetryTime();
  const std::optional<MessageBuffer> reply = connection.GetReply();
  if (!reply) {
    if (connection.IsReplyLost()) {
      for (const RequestPtr& request : batch) ResetRequest(*request, retry_time);
    }
    Tell(batch, ConnectEvent::kAwaitingRegistration);
    return;
  }

  const auto entries =
      ParseRegistrationReply(reply->Bytes(), batch.front()->is_trace, connection.entry_count());
  for (const RequestPtr& request : batch) {
    if (const std::optional<Registration>& entry = entries[request->registration_entry]) {
      Apply(*entry, *request);
      MoveToStage(*request, ConnectStage::kAttachMaster);
      request->registration.reset();
      request->Tell(ConnectEvent::kRegistered);
    } else {
      ResetRequest(*request, retry_time);
      request->Tell(ConnectEvent::kAwaitingRegistration, E_FAIL);
    }
  }
}

void StagePipeline::ResetRequest(ConnectRequest& request, Time retry_time) noexcept {
  MoveToStage(request, ConnectStage::kConnect);
  request.registration.reset();
  request.retry_time = retry_time;
  LeaveUntil(retry_time);
}

void StagePipeline::FailRegistration(const RequestGroup& batch, ConnectEvent event,
                                     HRESULT result) {
  const Time retry_time = NextRetryTime();
  for (const RequestPtr& request : batch) {
    ResetRequest(*request, retry_time);
    request->Tell(event, result);
  }
}

}  // namespace jxhist
