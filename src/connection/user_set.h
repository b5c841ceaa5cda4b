#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "connection/master_user.h"
#include "platform/critical_section.h"

namespace jxhist {

// The users attached to one master. It holds no references: a user is detached while it closes,
// before it can be destroyed, so DetachUser erases it whatever else fails. Nothing is called under
// the lock; work on users goes through the references that Find and Snapshot give.
template <typename User = MasterUser>
class UserSet {
 public:
  // False if the user is closing: it may have been detached already, and would then stay for ever.
  bool Insert(User& user) {
    const ScopedLock lock(lock_);
    if (user.IsClosing()) return false;
    users_.emplace(user.user_id(), &user);
    return true;
  }

  // Whether the user was there.
  bool Erase(const MasterUser& user) {
    const ScopedLock lock(lock_);
    return users_.erase(user.user_id()) != 0;
  }

  // The user with that user_id(), or null.
  UserRef<User> Find(std::uint32_t id) const {
    const ScopedLock lock(lock_);
    const auto found = users_.find(id);
    return found != users_.end() ? HoldUser(*found->second) : nullptr;
  }

  // All users, oldest first.
  std::vector<UserRef<User>> Snapshot() const {
    std::vector<UserRef<User>> snapshot;
    const ScopedLock lock(lock_);
    snapshot.reserve(users_.size());
    for (const auto& [id, user] : users_) snapshot.push_back(HoldUser(*user));
    return snapshot;
  }

  std::uint32_t size() const {
    const ScopedLock lock(lock_);
    return static_cast<std::uint32_t>(users_.size());
  }

 private:
  mutable CriticalSection lock_;
  std::map<std::uint32_t, User*> users_ GUARDED_BY(lock_);
};

}  // namespace jxhist
