// The stages that find a user's master and bring a new one to its start.

#include <unordered_set>

#include "connection/master_manager.h"
#include "connection/stages/open_traces_messages.h"
#include "connection/stages/stage_pipeline.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

HRESULT Attach(const ConnectRequest& request, MasterBase& master) {
  MasterUser& user = *request.user;
  if (!user.Bind(master) || !master.AttachUser(user, request.is_logger, request.info)) {
    return ZELTO_E_ATTACH_FAILED;
  }
  // A user that closed between the two calls was detached too early.
  if (user.IsClosing()) master.DetachUser(user);
  // A closing user is not a failure, so a master that was created for it still goes on to the
  // later stages.
  return S_OK;
}

// One message opens the traces of the whole batch over the first request's link, so all of them
// must belong to this database and connection.
HRESULT OpenTraces(const RequestGroup& batch, DataBaseHandle database, OpenedTraces& opened) {
  MessageBuffer message = BuildOpenTraces(database.value, batch);
  Reply reply = batch.front()->master->link().Request(message, database.connection);
  return reply.failed() ? reply.result() : ParseOpenTracesReply(reply.body(), batch.size(), opened);
}

void KeepTrace(ConnectRequest& request, std::uint32_t handle, ConnectionId connection) {
  request.trace_connection = connection;
  request.master->SetTraceHandle(handle, connection);
  // ForgetUser clears is_logger together with the user, so this test also guards the dereference.
  if (request.is_logger) request.master->SetHasInfo(*request.user);
}

}  // namespace

// Attaches the whole batch first and corrects the queues afterwards, because the driver of a
// writer's master may be a reader queued in this pass or an earlier one.
void StagePipeline::StageAttachMaster(const RequestGroup& batch) {
  std::unordered_set<const MasterBase*> writable;
  for (const RequestPtr& request : batch) {
    const ComPtr<MasterBase> master = AttachMaster(*request);
    if (master && !request->read_only) writable.insert(master.get());
  }
  // A reader's request does not create the database, which a writer that joins it would wait for.
  for (const ConnectStage stage : {ConnectStage::kGetSocket, ConnectStage::kOpenDataBase}) {
    for (const RequestPtr& driver : Queue(stage)) {
      // For example, a reader creates the master and waits in kGetSocket; when a writer with the
      // same key attaches, the reader's request goes on to open the database for writing.
      if (writable.contains(driver->master.get())) driver->read_only = false;
    }
  }
}

// Returns the master that the user now shares, or null on failure. A new master keeps this request
// as its driver; with an existing one the request has nothing left to do.
ComPtr<MasterBase> StagePipeline::AttachMaster(ConnectRequest& request) {
  bool is_new = false;
  ComPtr<MasterBase> master = request.is_trace ? manager_.GetPageMaster(request.Key(), is_new)
                                               : manager_.GetEventMaster(request.Key(), is_new);
  if (Failed(NoThrow([&] { return Attach(request, *master); }))) {
    // Without a driver nothing would bring this master to its start, and later requests would find
    // it and wait in vain.
    if (is_new) manager_.EraseMaster(*master);
    LeaveForRetry();
    request.Tell(ConnectEvent::kTraceRequested, ZELTO_E_ATTACH_FAILED);
    return nullptr;
  }
  if (is_new) {
    request.master = master;
    MoveToStage(request, ConnectStage::kGetSocket);
  } else {
    Finish(request);
  }
  return master;
}

void StagePipeline::StageGetSocket(ConnectRequest& request) {
  if (Failed(request.master->SetSocket())) {
    LeaveForRetry();
    request.TellAll(ConnectEvent::kTraceRequested, ZELTO_E_CONNECT_FAILED);
    return;
  }
  MoveToStage(request, ConnectStage::kOpenDataBase);
}

void StagePipeline::StageOpenDataBase(ConnectRequest& request) {
  DatabaseLink& link = request.master->link();
  request.TellAll(ConnectEvent::kOpeningDataBase);
  if (const HRESULT result = link.OpenDataBase(request.read_only); Failed(result)) {
    // While the connection is down no timer is needed: its return wakes this thread.
    if (link.connection() != kNoConnection) LeaveForRetry();
    request.TellAll(ConnectEvent::kOpeningDataBase, result);
    return;
  }
  request.master->SetDataBaseHandle(link.handle());
  // An events master has no trace to open and skips kSendTraceInfo.
  MoveToStage(request, request.is_trace ? ConnectStage::kSendTraceInfo : ConnectStage::kStart);
  request.TellAll(ConnectEvent::kDataBaseOpen);
}

// Sends one message for the batch, after which each trace succeeds or fails by itself.
void StagePipeline::StageSendTraceInfo(RequestGroup& batch) {
  for (const RequestPtr& request : batch) request->TellAll(ConnectEvent::kOpeningTrace);

  // Only those whose database is open on the present connection can share a message.
  const ConnectionId connection = batch.front()->master->link().connection();
  // If the second of three traces has its handle from an earlier connection, it goes back to
  // kOpenDataBase and two are sent. The batch closes up, so opened.traces[1] then answers what was
  // the third.
  std::erase_if(batch, [&](const RequestPtr& request) {
    const bool stale = request->master->link().handle().connection != connection;
    if (stale) FailTraceOpen(*request, ZELTO_E_DISCONNECTED);
    return stale;
  });
  if (batch.empty()) return;

  OpenedTraces opened;
  const HRESULT result = OpenTraces(batch, batch.front()->master->link().handle(), opened);
  for (std::size_t index = 0; index < batch.size(); ++index) {
    ConnectRequest& request = *batch[index];
    if (Failed(result)) {
      FailTraceOpen(request, result);
      continue;
    }
    // The reply says this once for the whole message, so each master is told, even one whose trace
    // is refused below.
    if (opened.permission_announced) request.master->SetPermissionAnnounced();
    const OpenedTrace& trace = opened.traces[index];
    if (trace.refusal) {
      FailTraceOpen(request, *trace.refusal);
      continue;
    }
    // This is the connection noted before sending. If it has been replaced meanwhile, StageStart
    // sees the difference and sends the request back.
    KeepTrace(request, trace.handle, connection);
    MoveToStage(request, ConnectStage::kStart);
    // An exception here would lose the handles of the traces that follow.
    IgnoreExceptions([&] {
      request.TellAll(ConnectEvent::kTraceOpen);
      if (trace.is_new && !request.is_logger) {
        request.TellAll(ConnectEvent::kTraceOpen, ZELTO_S_NEW_TRACE);
      }
    });
  }
}

// The request's next step is settled before its users are told, and an exception from telling them
// does not stop the loop over the batch. Only a lost connection sends the request back to
// kOpenDataBase; after other failures it stays in its stage.
void StagePipeline::FailTraceOpen(ConnectRequest& request, HRESULT result) {
  LeaveForRetry();
  if (result == ZELTO_E_DISCONNECTED) ReopenDataBase(request);
  IgnoreExceptions([&] { request.TellAll(ConnectEvent::kOpeningTrace, result); });
}

void StagePipeline::StageStart(ConnectRequest& request) {
  const DatabaseLink& link = request.master->link();
  // An open database is not enough for a trace: if the link has been reopened on connection 5, a
  // trace handle from connection 4 must be replaced first.
  if (!link.IsOpen() || (request.is_trace && request.trace_connection != link.connection())) {
    LeaveForRetry();
    ReopenDataBase(request);
  } else if (request.master->Start()) {
    Finish(request);
    request.master->ReportReconnected();
  } else {
    LeaveForRetry();
  }
}

void StagePipeline::ReopenDataBase(ConnectRequest& request) {
  // Going back this far takes a trace through kSendTraceInfo again, so that it gets a new handle
  // too.
  MoveToStage(request, ConnectStage::kOpenDataBase);
  // If a new connection is there already, this pass may have used up the word of it.
  const DatabaseLink& link = request.master->link();
  if (link.connection() != kNoConnection && !link.IsOpen()) manager_.WakeConnectThread();
}

}  // namespace jxhist
