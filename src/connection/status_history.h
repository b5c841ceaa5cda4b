#pragma once

#include <cstdint>
#include <list>
#include <optional>

#include "connection/master_user.h"
#include "platform/critical_section.h"

namespace jxhist {

struct ConnectStatus {
  ConnectEvent event;
  HRESULT result = S_OK;
  std::uint32_t extra = 0;

  void TellTo(MasterUser& user) const { user.Tell(event, result, extra); }

  bool operator==(const ConnectStatus&) const = default;
};

// What a user that attaches late has to be told: that its master was opened, and the last status.
// What happens while it is being told joins its backlog, so that it hears the newest status last.
class StatusHistory {
 public:
  explicit StatusHistory(ConnectStatus opened) : opened_(opened) {}

  // Returns the user_id() of the user that gets this status from its backlog, or 0.
  std::uint32_t Record(const ConnectStatus& status);

  // Only the ConnectThread attaches users, so there is one replay at a time. It ends when
  // NextToReplay gives nothing.
  void BeginReplay(const MasterUser& newcomer);
  std::optional<ConnectStatus> NextToReplay();

 private:
  const ConnectStatus opened_;

  CriticalSection lock_;
  bool was_opened_ GUARDED_BY(lock_) = false;
  std::optional<ConnectStatus> last_ GUARDED_BY(lock_);
  std::uint32_t newcomer_ GUARDED_BY(lock_) = 0;
  std::list<ConnectStatus> backlog_ GUARDED_BY(lock_);
};

}  // namespace jxhist
