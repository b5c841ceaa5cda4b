#pragma once

#include <cstdint>

#include "connection/master_user.h"
#include "jxhist/trace_query.h"

namespace jxhist {

// The logger, as its PageMaster sees it. The master calls these with no lock held, and may do so
// from two threads at once.
class WritingUser : public MasterUser {
 public:
  // Encodes what was queued while the logger was connecting.
  virtual void DrainQueue() = 0;
  // Sends what was encoded since the last flush.
  virtual void FlushPage() = 0;
  // The logger is closing and the trace is open for writing, whether or not the master has started:
  // drains and flushes until all is sent or a send fails.
  virtual void FlushAll() = 0;
};

// A trace object, as its PageMaster sees it. These are called on the RedThread, with no lock held.
class ReadingUser : public MasterUser {
 public:
  virtual void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) = 0;
  virtual void OnValueRead(std::uint64_t time, std::uint32_t flags, std::uint32_t id,
                           HRESULT result) = 0;
};

}  // namespace jxhist
