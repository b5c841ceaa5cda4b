#pragma once

#include <cstdint>
#include <set>
#include <string_view>

#include "events/event_user.h"
#include "jxhist/event_logger.h"
#include "jxhist/implements.h"
#include "values/callback_ptr.h"

namespace jxhist {

// Logs the events and alarms of one process. Create it with CreateObject.
class EventLogger final : public Implements<IZeltoEventLoggerEx, IZeltoEventLogger>,
                          public EventUser {
 public:
  // Starts to connect. With a server and a database the name is not registered.
  HRESULT Initialize(const char16_t* name, IZeltoEventLoggerCallback* callback,
                     std::u16string_view server, std::u16string_view database);

  HRESULT SendTextG(const char16_t* text) override;
  HRESULT SendTextQ(const char16_t* text) override;
  HRESULT LogEvent(std::uint64_t time, const char16_t* tag_name, const char16_t* user,
                   std::uint32_t area_count, const char16_t* const* areas, std::uint32_t priority,
                   const char16_t* description) override;
  HRESULT SetAlarm(std::uint64_t time, const char16_t* tag_name, std::uint32_t area_count,
                   const char16_t* const* areas, const char16_t* description, const char16_t* user,
                   const char16_t* extra_text, std::uint32_t priority, bool flag,
                   std::uint32_t* alarm_id) override;
  HRESULT ResetAlarm(std::uint64_t time, std::uint32_t alarm_id, bool flag) override;
  HRESULT SetAlarmEx(std::uint64_t time, const char16_t* tag_name, std::uint32_t area_count,
                     const char16_t* const* areas, const char16_t* description,
                     const char16_t* user, const char16_t* extra_text, std::uint32_t priority,
                     bool flag, std::uint32_t* alarm_id, bool second_flag) override;

  void Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void NotifyValue(std::uint32_t value) override;
  void OnServerValue(std::uint32_t value);

 private:
  static constexpr std::uint32_t kNoAlarm = 0;

  ~EventLogger() override = default;
  void OnFinalRelease() noexcept override { Close(); }

  // Queues `record`, with this logger's name as its process.
  HRESULT EnqueueRecord(EventRecord record, std::uint32_t alarm_id);
  HRESULT EnqueueAlarm(const EventRecord& record, std::uint32_t& alarm_id);
  std::uint32_t NextAlarmId() const REQUIRES(alarm_lock_);

  CallbackPtr<IZeltoEventLoggerCallback> callback_;

  // Taken before the lock of the queue.
  CriticalSection alarm_lock_;
  std::uint32_t last_alarm_id_ GUARDED_BY(alarm_lock_) = kNoAlarm;
  // The alarms that were set and not yet reset.
  std::set<std::uint32_t> pending_alarms_ GUARDED_BY(alarm_lock_);
};

}  // namespace jxhist
