#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "connection/master_base.h"
#include "connection/master_user.h"

namespace jxhist {

class CSConnect;
struct ConnectRequest;

enum class ConnectStage : std::uint8_t {
  kConnect,
  kRegister,
  kRegistrationReply,
  kAttachMaster,
  // Only the request that created a master comes further. It drives the master for all its users.
  kGetSocket,
  kOpenDataBase,
  kSendTraceInfo,
  kStart,
};
inline constexpr std::size_t kStageCount = static_cast<std::size_t>(ConnectStage::kStart) + 1;

using RequestPtr = std::shared_ptr<ConnectRequest>;
// The requests that a stage serves in one go.
using RequestGroup = std::vector<RequestPtr>;

// One user's wish to be connected. Once it is queued, only the ConnectThread touches it.
struct ConnectRequest {
  // Also keeps the parts of the name that say where to register.
  void SetName(std::u16string_view text);
  const std::u16string& ComputerKey() const { return computer_; }
  const std::u16string& ServiceKey() const { return service_; }

  // Orders two requests of one stage. Those that neither precedes form a group.
  bool GroupLess(const ConnectRequest& other) const;

  MasterKey Key() const;

  void Tell(ConnectEvent event, HRESULT result = S_OK) const { user->Tell(event, result); }
  void TellAll(ConnectEvent event, HRESULT result = S_OK) const {
    master->NotifyUsers(event, result, 0);
  }

  // Lets go of a user that has closed. What is left opens the trace as any reader would.
  void ForgetUser();

  // Null once the request goes on for the other users of its master.
  UserRef<> user;
  // The master that this request drives.
  ComPtr<MasterBase> master;

  std::u16string name;
  std::u16string resolved_name;
  std::u16string server;
  std::u16string database;
  TraceInfo info;
  bool is_trace = false;
  bool is_logger = false;
  bool read_only = false;

  std::shared_ptr<CSConnect> registration;
  // Which entry of the registration reply answers this request.
  std::size_t registration_entry = 0;
  // A registration that failed is not tried again before this.
  std::chrono::steady_clock::time_point retry_time;
  ConnectionId trace_connection = kNoConnection;

  ConnectStage stage = ConnectStage::kConnect;
  // Its place in the queue of that stage.
  std::list<RequestPtr>::iterator position;

 private:
  std::u16string computer_;
  std::u16string service_;
};

}  // namespace jxhist
