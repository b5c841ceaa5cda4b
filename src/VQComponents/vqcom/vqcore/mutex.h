#pragma once

#include "VQComponents/vqcom/vqcore/debug.h"
#include "platform/critical_section.h"

namespace jxhist {

// A lock that must not be taken again by the thread that holds it. Doing so stops the program
// instead of hanging it.
class CAPABILITY("mutex") CVQMutex {
 public:
  void Lock() ACQUIRE() NO_THREAD_SAFETY_ANALYSIS {
    section_.lock();
    VQAssert(!locked_);
    locked_ = true;
  }

  void Unlock() RELEASE() NO_THREAD_SAFETY_ANALYSIS {
    locked_ = false;
    section_.unlock();
  }

 private:
  CriticalSection section_;
  bool locked_ GUARDED_BY(section_) = false;
};

}  // namespace jxhist
