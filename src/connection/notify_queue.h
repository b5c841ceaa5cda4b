#pragma once

#include <deque>
#include <unordered_map>

#include "jxhist/com_ptr.h"
#include "platform/critical_section.h"

namespace jxhist {

class MasterBase;

// The masters that have work for the NotifyThread, each at most once. It holds no references.
class NotifyQueue {
 public:
  // Only a master between Add and Remove can be queued.
  void Add(MasterBase& master);
  void Remove(MasterBase& master);

  void Push(MasterBase& master);
  // The master that has waited longest, or null. The caller holds the manager's first lock, so that
  // the master cannot lose its last reference meanwhile.
  ComPtr<MasterBase> Pop();

 private:
  CriticalSection lock_;
  // May name masters that have been removed since.
  std::deque<MasterBase*> order_ GUARDED_BY(lock_);
  std::unordered_map<MasterBase*, bool> is_queued_ GUARDED_BY(lock_);
};

}  // namespace jxhist
