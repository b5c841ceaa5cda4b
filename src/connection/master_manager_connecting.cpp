// How a user's wish for a connection enters the connect stages, and how it is withdrawn.

#include <utility>

#include "connection/master_manager.h"
#include "connection/stages/stage_pipeline.h"
#include "values/boundary.h"
#include "values/packed_string.h"

namespace jxhist {
namespace {

// Server and database come together or not at all: "A" with "" compares false with true and is
// refused, while two empty texts pass.
bool IsValidTarget(std::u16string_view name, std::u16string_view server,
                   std::u16string_view database) {
  return !name.empty() && server.empty() == database.empty();
}

RequestPtr NewConnectRequest(std::u16string_view name, MasterUser& user, bool is_logger,
                             std::u16string_view server, std::u16string_view database) {
  auto request = std::make_shared<ConnectRequest>();
  // This reference keeps the user alive while the request is under way, even if the application
  // releases it from a callback.
  request->user = HoldUser(user);
  request->SetName(name);
  request->is_logger = is_logger;
  request->server = server;
  request->database = database;
  // IsValidTarget has made sure that an empty server means an empty database too, so one test
  // decides. Without them the request begins at kConnect; with them it goes straight to
  // kAttachMaster.
  request->stage = server.empty() ? ConnectStage::kConnect : ConnectStage::kAttachMaster;
  return request;
}

}  // namespace

HRESULT MasterManager::RequestConnection(std::u16string_view name, const TraceInfo& info,
                                         MasterUser& user, bool is_logger, bool read_only,
                                         std::u16string_view server, std::u16string_view database) {
  // The name travels whole in the request that opens the trace, which could not carry a longer one.
  if (!IsValidTarget(name, server, database) || !PackedString::Fits(name)) return E_INVALIDARG;
  RequestPtr request = NewConnectRequest(name, user, is_logger, server, database);
  request->is_trace = true;
  request->resolved_name = name;
  request->read_only = read_only;
  request->info = info;
  request->info.name = nullptr;  // The caller's text does not outlive this call.
  // Told before Add, because from then on the ConnectThread may work on the request, and its
  // events must not overtake this one. S_OK therefore says only that the request was accepted.
  user.Tell(ConnectEvent::kTraceRequested);
  stages_->Add(std::move(request));
  return S_OK;
}

HRESULT MasterManager::RequestEventConnection(std::u16string_view name, MasterUser& user,
                                              bool is_logger, std::u16string_view server,
                                              std::u16string_view database) {
  if (!IsValidTarget(name, server, database)) return E_INVALIDARG;
  RequestPtr request = NewConnectRequest(name, user, is_logger, server, database);
  user.Tell(ConnectEvent::kEventsRequested);
  stages_->Add(std::move(request));
  return S_OK;
}

void MasterManager::CancelConnection(MasterUser& user) noexcept {
  if (const ComPtr<MasterBase> master = user.bound_master()) {
    IgnoreExceptions([&] { master->DetachUser(user); });
  }
  // Woken even if no master was bound or the detaching threw, so that the ConnectThread can drop a
  // request that still waits.
  WakeConnectThread();
}

std::uint32_t MasterManager::ProcessConnectStages(const std::atomic<bool>& stop) noexcept {
  return stages_->ProcessConnectStages(stop);
}

std::chrono::milliseconds MasterManager::TimeToConnectRetry() const {
  return stages_->TimeToRetry();
}

}  // namespace jxhist
