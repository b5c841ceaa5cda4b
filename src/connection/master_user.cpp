/*
 * Governs how long a user object lives and which master it is bound to. Bind records the master
 * before the user is attached, so that Close can have the manager detach it. Once `closing_` is
 * set, Bind refuses and Tell starts no new callback.
 */
#include "connection/master_user.h"

#include <utility>

#include "connection/master_manager.h"
#include "values/boundary.h"

namespace jxhist {

MasterUser::MasterUser() = default;

MasterUser::~MasterUser() = default;

std::uint32_t MasterUser::AddUserRef() { return LockedIncrement(&user_count_); }

std::uint32_t MasterUser::ReleaseUserRef() {
  const std::uint32_t left = LockedDecrement(&user_count_);
  if (left == 0) delete this;
  return left;
}

void MasterUser::Tell(ConnectEvent event, HRESULT result, std::uint32_t extra) noexcept {
  if (!IsClosing()) IgnoreExceptions([&] { Notify(event, result, extra); });
}

bool MasterUser::Bind(MasterBase& master) {
  // Declared before the lock, because dropping the earlier master may destroy it.
  ComPtr<MasterBase> other(&master);
  const ScopedLock lock(binding_lock_);
  if (IsClosing()) return false;
  std::swap(master_, other);
  return true;
}

ComPtr<MasterBase> MasterUser::bound_master() const {
  const ScopedLock lock(binding_lock_);
  return master_;
}

ComPtr<MasterBase> MasterUser::Unbind() {
  const ScopedLock lock(binding_lock_);
  return std::move(master_);
}

void MasterUser::Close() noexcept {
  // Set first: a Bind that has already passed its test holds the lock until the master is stored,
  // so CancelConnection finds it, and a later Bind refuses.
  closing_ = true;
  library_.masters().CancelConnection(*this);
  Unbind().Reset();
  // Comes last, since it may destroy the object.
  ReleaseUserRef();
}

}  // namespace jxhist
