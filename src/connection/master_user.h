#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "connection/library_ref.h"
#include "jxhist/com_ptr.h"
#include "jxhist/connect_event.h"
#include "jxhist/result.h"
#include "platform/library_locks.h"

namespace jxhist {

class MasterBase;

// The side of a trace, trace logger, event logger or events object that the connection machinery
// sees. It has a count of its own beside the interface's, so that the library can keep the object
// alive for a callback after the application has let go of it. The application's references
// together hold one user reference.
//
// The library holds none of its locks while it calls Notify or NotifyValue, so the application may
// log, create and release objects from there.
class MasterUser {
 public:
  MasterUser(const MasterUser&) = delete;
  MasterUser& operator=(const MasterUser&) = delete;

  // The master is ready for use. Runs no application code.
  virtual bool SetMaster(MasterBase* master) = 0;
  virtual void Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) = 0;
  virtual void NotifyValue(std::uint32_t value) = 0;
  // The name under which the server registered an event user.
  virtual void SetResolvedName(const std::u16string& /*name*/) {}

  std::uint32_t AddUserRef();
  // At zero the object is destroyed.
  std::uint32_t ReleaseUserRef();
  // Whether the application has released the object.
  bool IsClosing() const { return closing_; }

  // By which the server names this user.
  std::uint32_t user_id() const { return user_id_; }

  // Notify, unless the user is closing. Nothing that the application throws gets past it.
  void Tell(ConnectEvent event, HRESULT result = S_OK, std::uint32_t extra = 0) noexcept;

  // Records the master that the user is about to be attached to, so that Close finds it. False if
  // the user is closing.
  bool Bind(MasterBase& master);
  // That master, until Close. It may not be ready yet.
  ComPtr<MasterBase> bound_master() const;

 protected:
  // Throws Exception with E_UNEXPECTED if the library is not started.
  MasterUser();
  virtual ~MasterUser();

  const LibraryRef& library() const { return library_; }

  // For the interface's last Release: marks the user as closing, cancels its connection, which
  // detaches it from its master on this thread, and gives up the application's user reference.
  void Close() noexcept;

 private:
  ComPtr<MasterBase> Unbind();

  const LibraryRef library_;
  const std::uint32_t user_id_ = NewObjectId();
  std::uint32_t user_count_ = 1;
  std::atomic<bool> closing_ = false;
  mutable CriticalSection binding_lock_;
  ComPtr<MasterBase> master_ GUARDED_BY(binding_lock_);
};

struct UserReleaser {
  void operator()(MasterUser* user) const { user->ReleaseUserRef(); }
};

// Holds one user reference. Dropping it may destroy the user and so release the application's
// receiver, which is application code: drop it outside every lock.
template <typename User = MasterUser>
using UserRef = std::unique_ptr<User, UserReleaser>;

template <typename User>
UserRef<User> HoldUser(User& user) {
  user.AddUserRef();
  return UserRef<User>(&user);
}

}  // namespace jxhist
