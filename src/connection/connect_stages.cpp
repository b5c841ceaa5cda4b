#include "connection/connect_stages.h"

#include <utility>

#include "connection/stages/stage_pipeline.h"

namespace jxhist {
namespace {

std::atomic<std::chrono::milliseconds> retry_wait = std::chrono::milliseconds(3000);

bool IsValidTarget(std::u16string_view name, std::u16string_view server,
                   std::u16string_view database) {
  return !name.empty() && server.empty() == database.empty();
}

RequestPtr NewConnectRequest(std::u16string_view name, MasterUser& user, bool is_logger,
                             std::u16string_view server, std::u16string_view database) {
  auto request = std::make_shared<ConnectRequest>();
  request->user = HoldUser(user);
  request->SetName(name);
  request->is_logger = is_logger;
  request->server = server;
  request->database = database;
  request->stage = server.empty() ? ConnectStage::kConnect : ConnectStage::kAttachMaster;
  return request;
}

}  // namespace

std::chrono::milliseconds ConnectRetryWait() { return retry_wait; }

void SetConnectRetryWait(std::chrono::milliseconds wait) { retry_wait = wait; }

ConnectStages::ConnectStages(MasterManager& manager)
    : pipeline_(std::make_unique<StagePipeline>(manager)) {}

ConnectStages::~ConnectStages() = default;

HRESULT ConnectStages::RequestConnection(std::u16string_view name, const TraceInfo& info,
                                         MasterUser& user, bool is_logger, bool read_only,
                                         std::u16string_view server, std::u16string_view database) {
  if (!IsValidTarget(name, server, database)) return E_INVALIDARG;
  RequestPtr request = NewConnectRequest(name, user, is_logger, server, database);
  request->is_trace = true;
  request->resolved_name = name;
  request->read_only = read_only;
  request->info = info;
  request->info.name = nullptr;  // The caller's text does not outlive this call.
  user.Tell(ConnectEvent::kTraceRequested);
  pipeline_->Add(std::move(request));
  return S_OK;
}

HRESULT ConnectStages::RequestEventConnection(std::u16string_view name, MasterUser& user,
                                              bool is_logger, std::u16string_view server,
                                              std::u16string_view database) {
  if (!IsValidTarget(name, server, database)) return E_INVALIDARG;
  RequestPtr request = NewConnectRequest(name, user, is_logger, server, database);
  user.Tell(ConnectEvent::kEventsRequested);
  pipeline_->Add(std::move(request));
  return S_OK;
}

std::uint32_t ConnectStages::ProcessConnectStages(const std::atomic<bool>& stop) noexcept {
  return pipeline_->RunPass(stop);
}

std::chrono::milliseconds ConnectStages::TimeToRetry() const { return pipeline_->TimeToRetry(); }

}  // namespace jxhist
