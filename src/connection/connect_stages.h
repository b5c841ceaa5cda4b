#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "jxhist/result.h"
#include "jxhist/trace_info.h"

namespace jxhist {

class MasterManager;
class MasterUser;
class StagePipeline;

// How long a step that failed waits before it is tried again: 3 s, unless a test shortens it.
std::chrono::milliseconds ConnectRetryWait();
void SetConnectRetryWait(std::chrono::milliseconds wait);

// Takes each user from its wish for a connection to a started master. Nothing gives up for good: a
// request runs until it completes or its user closes.
class ConnectStages {
 public:
  explicit ConnectStages(MasterManager& manager);
  // Drops the requests that are left, with their users and masters. No pass may be running.
  ~ConnectStages();

  // Any thread may ask. With a server and a database the registration is skipped. E_INVALIDARG for
  // an empty name, or for only one of the two.
  HRESULT RequestConnection(std::u16string_view name, const TraceInfo& info, MasterUser& user,
                            bool is_logger, bool read_only, std::u16string_view server,
                            std::u16string_view database);
  HRESULT RequestEventConnection(std::u16string_view name, MasterUser& user, bool is_logger,
                                 std::u16string_view server, std::u16string_view database);

  // One pass of the ConnectThread. Returns how many requests are left for a timed retry.
  std::uint32_t ProcessConnectStages(const std::atomic<bool>& stop) noexcept;
  // After a pass that left some: how long the next one can wait.
  std::chrono::milliseconds TimeToRetry() const;

 private:
  const std::unique_ptr<StagePipeline> pipeline_;
};

}  // namespace jxhist
