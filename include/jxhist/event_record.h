#pragma once

#include <cstdint>

// Events and alarms as data. Every time is a count of 100 ns since 1601-01-01 00:00 UTC.

namespace jxhist {

/// One event or alarm. A field counts only if its bit is in `mask`, and a null text is the empty
/// one. The record owns nothing: the library copies what it is given, and what it hands to a
/// receiver lasts for that call.
struct EventRecord {
  // The bits of `mask` that say which fields are present.
  static constexpr std::uint32_t kEventId = 0x1;
  /// `time`, as the time at which an alarm was set.
  static constexpr std::uint32_t kSetTime = 0x4;
  static constexpr std::uint32_t kResetTime = 0x8;
  static constexpr std::uint32_t kAckTime = 0x10;
  /// `time`, as the time of an event.
  static constexpr std::uint32_t kEventTime = 0x20;
  static constexpr std::uint32_t kPriority = 0x40;
  static constexpr std::uint32_t kUser = 0x80;
  static constexpr std::uint32_t kAckUser = 0x100;
  static constexpr std::uint32_t kAckComment = 0x200;
  static constexpr std::uint32_t kProcess = 0x400;
  static constexpr std::uint32_t kTagName = 0x800;
  /// `areaCount` and `areas`.
  static constexpr std::uint32_t kAreas = 0x1000;
  static constexpr std::uint32_t kDescription = 0x2000;
  static constexpr std::uint32_t kExtraText = 0x4000;

  // The bits of `mask` that stand alone.
  /// The record is an alarm, and not an event.
  static constexpr std::uint32_t kAlarm = 0x2;
  /// The alarm was set with `flag`.
  static constexpr std::uint32_t kAlarmFlag = 0x8000;
  /// The alarm was reset without `flag`.
  static constexpr std::uint32_t kResetWithoutFlag = 0x40000;
  /// The alarm was set with `second_flag`.
  static constexpr std::uint32_t kSecondAlarmFlag = 0x80000;
  /// The record comes from IZeltoEventsEdit::LogSystemEvent.
  static constexpr std::uint32_t kSystemEvent = 0x100000;

  std::uint32_t mask = 0;
  /// The server's id of a stored event or alarm.
  std::uint64_t eventId = 0;
  const char16_t* user = nullptr;
  /// When the event happened, or the alarm was set.
  std::uint64_t time = 0;
  std::uint64_t resetTime = 0;
  /// When the alarm was acknowledged, by whom, and with what comment.
  std::uint64_t ackTime = 0;
  const char16_t* ackUser = nullptr;
  const char16_t* ackComment = nullptr;
  std::uint32_t priority = 0;
  /// The name under which the logger was registered, or else the one that it was given.
  const char16_t* process = nullptr;
  const char16_t* tagName = nullptr;
  std::uint32_t areaCount = 0;
  /// Null if `areaCount` is 0.
  const char16_t* const* areas = nullptr;
  const char16_t* description = nullptr;
  const char16_t* extraText = nullptr;
};

/// What a record in an answer stands for, and so which of its times placed it there.
enum class EventKind : std::uint8_t {
  kEvent = 1,
  kAlarmSet = 2,
  kAlarmReset = 3,
  kAlarmAcknowledged = 4,
};

/// Selects the records of a query. A field counts only if its bit is in `flags`; these are not the
/// bits of EventRecord. The texts are patterns with `*` and `?` that ignore case.
struct EventFilter {
  // What is selected. Without any of these three it is events and alarms.
  static constexpr std::uint32_t kEvents = 0x1;
  static constexpr std::uint32_t kAlarms = 0x2;
  static constexpr std::uint32_t kSystemEvents = 0x4000;

  /// `minPriority` and `maxPriority`, both inclusive.
  static constexpr std::uint32_t kPriority = 0x20;
  static constexpr std::uint32_t kUser = 0x40;
  static constexpr std::uint32_t kAckUser = 0x80;
  static constexpr std::uint32_t kAckComment = 0x100;
  /// Without it the process is the name under which the events object was registered, or any
  /// process if the object was given its server and database.
  static constexpr std::uint32_t kProcess = 0x200;
  static constexpr std::uint32_t kTagName = 0x400;
  static constexpr std::uint32_t kArea = 0x800;
  static constexpr std::uint32_t kDescription = 0x1000;
  static constexpr std::uint32_t kExtraText = 0x2000;

  std::uint32_t flags = 0;
  std::uint32_t minPriority = 0;
  std::uint32_t maxPriority = 0;
  const char16_t* user = nullptr;
  const char16_t* ackUser = nullptr;
  const char16_t* ackComment = nullptr;
  const char16_t* process = nullptr;
  const char16_t* tagName = nullptr;
  const char16_t* area = nullptr;
  const char16_t* description = nullptr;
  const char16_t* extraText = nullptr;
};

}  // namespace jxhist
