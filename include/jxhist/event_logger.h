#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/connect_event.h"
#include "jxhist/unknown.h"

// Logging events and alarms. Every time is a count of 100 ns since 1601-01-01 00:00 UTC.

namespace jxhist {

/// The application's side of an event logger, which holds a reference to it. It may log, and create
/// or release objects, from any of these calls.
class IZeltoEventLoggerCallback : public IUnknown {
 public:
  static constexpr IID kIid{
      0x7C1E94A2, 0x3F5B, 0x4D68, {0xB1, 0x0E, 0x52, 0x9A, 0xD7, 0x36, 0xC8, 0x4F}};

  /// Passes on a value that the server sent to this logger, on the library's notification thread:
  /// the id of an alarm that was set with `flag` and has now been acknowledged.
  virtual void OnServerValue(std::uint32_t value) = 0;

  /// Reports the connection's progress, on one of the library's threads or from within the factory.
  virtual void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) = 0;

  /// Passes on a value from the logger's channel. The library itself sends none.
  virtual void OnValue(std::uint32_t value) = 0;

 protected:
  ~IZeltoEventLoggerCallback() = default;
};

/// Logs events and alarms in one database. Any thread may call it. A call copies its arguments into
/// a queue, which the library sends in the background. Events and alarms keep their order, and so
/// do texts, but one kind may overtake the other.
///
/// What a call accepted reaches the server at least once: if the connection is lost before the
/// server's reply, the items are sent again and may be stored twice. The last Release sends what is
/// left and returns when the server has it. Only a logger that is released before
/// ConnectEvent::kDataBaseOpen, or while the server is unreachable or refuses its data, loses what
/// it had not sent. Alarms that are still set then stay set.
///
/// A call that fails queues nothing: E_INVALIDARG for a missing argument or a text that is too
/// long, ZELTO_E_QUEUE_FULL while there is no connection and more than MaxQueueSize items wait.
class IZeltoEventLogger : public IUnknown {
 public:
  static constexpr IID kIid{
      0x090FF7B7, 0xFFA4, 0x11D0, {0xAA, 0x93, 0x00, 0xA0, 0x24, 0x9E, 0xA9, 0x9A}};

  /// Each sends a text, which may be empty. Its meaning lies with the server.
  virtual HRESULT SendTextG(const char16_t* text) = 0;
  virtual HRESULT SendTextQ(const char16_t* text) = 0;

  /// Logs an event. It needs a description and at least one area, none of them empty. The other
  /// texts may be null.
  virtual HRESULT LogEvent(std::uint64_t time, const char16_t* tag_name, const char16_t* user,
                           std::uint32_t area_count, const char16_t* const* areas,
                           std::uint32_t priority, const char16_t* description) = 0;

  /// Sets an alarm, and stores in `*alarm_id` the number by which this logger can reset it. It
  /// needs at least one area, none of them empty. The other texts may be null. With `flag`, the
  /// callback's OnServerValue hears when the alarm is acknowledged.
  virtual HRESULT SetAlarm(std::uint64_t time, const char16_t* tag_name, std::uint32_t area_count,
                           const char16_t* const* areas, const char16_t* description,
                           const char16_t* user, const char16_t* extra_text, std::uint32_t priority,
                           bool flag, std::uint32_t* alarm_id) = 0;

  /// Resets an alarm. One that this logger has not set, or has reset already, is left alone, with
  /// S_OK. Without `flag` the stored alarm gets EventRecord::kResetWithoutFlag.
  virtual HRESULT ResetAlarm(std::uint64_t time, std::uint32_t alarm_id, bool flag) = 0;

 protected:
  ~IZeltoEventLogger() = default;
};

/// Every event logger answers to this interface too.
class IZeltoEventLoggerEx : public IZeltoEventLogger {
 public:
  static constexpr IID kIid{
      0x4E11B736, 0xB894, 0x439B, {0xA6, 0xA3, 0x3A, 0xEE, 0xC9, 0xB6, 0xB0, 0x73}};

  /// SetAlarm, where `second_flag` gives the stored alarm EventRecord::kSecondAlarmFlag.
  virtual HRESULT SetAlarmEx(std::uint64_t time, const char16_t* tag_name, std::uint32_t area_count,
                             const char16_t* const* areas, const char16_t* description,
                             const char16_t* user, const char16_t* extra_text,
                             std::uint32_t priority, bool flag, std::uint32_t* alarm_id,
                             bool second_flag) = 0;

 protected:
  ~IZeltoEventLoggerEx() = default;
};

extern "C" {

/// Creates an event logger for the process `name`, written `\\computer\process`, and stores a
/// reference to it in `*logger`. It connects in the background and queues items meanwhile. A
/// malformed name shows in OnNotify, and never connects. `reserved` is ignored.
///
/// E_INVALIDARG for a null pointer or an empty name, E_UNEXPECTED before ZeltoTraceStartup.
JXHIST_API HRESULT NewZeltoEventLogger(std::uint32_t reserved, const char16_t* name,
                                       IZeltoEventLoggerCallback* callback,
                                       IZeltoEventLogger** logger);

}  // extern "C"

}  // namespace jxhist
