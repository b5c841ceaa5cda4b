/*
 * Turns the calls of an application into queued event records, which the EventMaster collects at
 * its next flush. Each call fills an EventRecord whose mask tells which fields count, and
 * EnqueueRecord adds the logger's name and serializes it. Alarms first pass through EnqueueAlarm,
 * which gives out an id that stays pending until ResetAlarm has queued its record. Initialize must
 * come first, because the notifications go to the callback that it stores.
 */
#include "events/event_logger.h"

#include "connection/master_manager.h"
#include "values/boundary.h"
#include "values/byte_writer.h"
#include "values/text.h"

namespace jxhist {
namespace {

// What events and alarms both carry. The process bit is set here, though EnqueueRecord fills in
// that field only later.
constexpr std::uint32_t kCommonFields =
    EventRecord::kPriority | EventRecord::kProcess | EventRecord::kAreas;

// The bits of the texts that `record` has.
std::uint32_t GivenTexts(const EventRecord& record) {
  return BitIfGiven(record.user, EventRecord::kUser) |
         BitIfGiven(record.tagName, EventRecord::kTagName) |
         BitIfGiven(record.description, EventRecord::kDescription) |
         BitIfGiven(record.extraText, EventRecord::kExtraText);
}

}  // namespace

HRESULT EventLogger::Initialize(const char16_t* name, IZeltoEventLoggerCallback* callback,
                                std::u16string_view server, std::u16string_view database) {
  // Only a null name is refused here, whereas EventsDBase::Initialize refuses an empty one too.
  if (name == nullptr || callback == nullptr) return E_INVALIDARG;
  // The name and the callback are stored before the request, because attaching this user replays
  // past statuses to it, and Notify uses callback_ without a check.
  set_name(name);
  callback_ = ComPtr(callback);
  return library().masters().RequestEventConnection(name, *this, /*is_logger=*/true, server,
                                                    database);
}

HRESULT EventLogger::SendTextG(const char16_t* text) {
  return EnqueueText(EventOpcode::kTextG, text);
}

HRESULT EventLogger::SendTextQ(const char16_t* text) {
  return EnqueueText(EventOpcode::kTextQ, text);
}

HRESULT EventLogger::LogEvent(std::uint64_t time, const char16_t* tag_name, const char16_t* user,
                              std::uint32_t area_count, const char16_t* const* areas,
                              std::uint32_t priority, const char16_t* description) {
  // An event needs a description, while SetAlarmEx accepts an alarm without one.
  if (View(description).empty() || !AreValidAreas(area_count, areas)) return E_INVALIDARG;
  EventRecord record{.user = user,
                     .time = time,
                     .priority = priority,
                     .tagName = tag_name,
                     .areaCount = area_count,
                     .areas = areas,
                     .description = description};
  // The same time field is marked kEventTime here and kSetTime for an alarm. The mask comes last
  // because GivenTexts reads the texts of the finished record.
  record.mask = EventRecord::kEventTime | kCommonFields | GivenTexts(record);
  return NoThrow([&] { return EnqueueRecord(record, kNoAlarm); });
}

HRESULT EventLogger::SetAlarm(std::uint64_t time, const char16_t* tag_name,
                              std::uint32_t area_count, const char16_t* const* areas,
                              const char16_t* description, const char16_t* user,
                              const char16_t* extra_text, std::uint32_t priority, bool flag,
                              std::uint32_t* alarm_id) {
  return SetAlarmEx(time, tag_name, area_count, areas, description, user, extra_text, priority,
                    flag, alarm_id, /*second_flag=*/false);
}

HRESULT EventLogger::SetAlarmEx(std::uint64_t time, const char16_t* tag_name,
                                std::uint32_t area_count, const char16_t* const* areas,
                                const char16_t* description, const char16_t* user,
                                const char16_t* extra_text, std::uint32_t priority, bool flag,
                                std::uint32_t* alarm_id, bool second_flag) {
  // EnqueueAlarm writes through alarm_id, so a null one is refused before an id is used up.
  if (alarm_id == nullptr || !AreValidAreas(area_count, areas)) return E_INVALIDARG;
  EventRecord record{.user = user,
                     .time = time,
                     .priority = priority,
                     .tagName = tag_name,
                     .areaCount = area_count,
                     .areas = areas,
                     .description = description,
                     .extraText = extra_text};
  record.mask = EventRecord::kAlarm | EventRecord::kSetTime | kCommonFields | GivenTexts(record);
  if (flag) record.mask |= EventRecord::kAlarmFlag;
  if (second_flag) record.mask |= EventRecord::kSecondAlarmFlag;
  return NoThrow([&] { return EnqueueAlarm(record, *alarm_id); });
}

HRESULT EventLogger::ResetAlarm(std::uint64_t time, std::uint32_t alarm_id, bool flag) {
  EventRecord record{.mask = EventRecord::kAlarm | EventRecord::kResetTime, .resetTime = time};
  // The bit has the opposite sense of the parameter: flag == true leaves just kAlarm | kResetTime,
  // and flag == false adds kResetWithoutFlag.
  if (!flag) record.mask |= EventRecord::kResetWithoutFlag;
  return NoThrow([&] {
    // Held over the lookup, the queueing and the erasure, so that of two threads that reset the
    // same alarm only one queues a record.
    const ScopedLock lock(alarm_lock_);
    // An id that was never set, was refused by the queue or has been reset already counts as
    // success, and nothing is queued.
    if (!pending_alarms_.contains(alarm_id)) return S_OK;
    const HRESULT result = EnqueueRecord(record, alarm_id);
    // If the queue refuses the reset, the alarm stays pending and the caller can try again.
    if (Succeeded(result)) pending_alarms_.erase(alarm_id);
    return result;
  });
}

// The record, and for an alarm: u32 alarm id | u32 logger id
HRESULT EventLogger::EnqueueRecord(EventRecord record, std::uint32_t alarm_id) {
  // Runs under the queue's lock. The record borrows the name's characters, so it must be
  // serialized before this returns.
  return Enqueue([&](const std::u16string& name) {
    record.process = name.c_str();
    QueuedEvent item;
    // The position of the process name stays with the item, because SetResolvedName renames items
    // that are already queued.
    if (const auto offset = WriteEventRecord(record, item.payload)) {
      item.process_offsets = {*offset};
    }
    if (alarm_id != kNoAlarm) ByteWriter(item.payload).Write(alarm_id).Write(user_id());
    return item;
  });
}

// An alarm that the queue refuses uses up its id too.
HRESULT EventLogger::EnqueueAlarm(const EventRecord& record, std::uint32_t& alarm_id) {
  // Held until the id is pending, so that no other caller can pick the same id and no reset can
  // miss an alarm that is already queued.
  const ScopedLock lock(alarm_lock_);
  const std::uint32_t id = NextAlarmId();
  // Allocated first, so that nothing can fail once the alarm is queued.
  std::set<std::uint32_t> pending{id};
  const HRESULT result = EnqueueRecord(record, id);
  if (Succeeded(result)) pending_alarms_.merge(pending);
  // After 7, an alarm with id 8 that the queue refuses still moves the counter, and the next one
  // gets 9. If EnqueueRecord throws, this is not reached and 8 is used again.
  alarm_id = last_alarm_id_ = id;
  return result;
}

// The ids wrap around, and an alarm may stay set for longer than that takes.
std::uint32_t EventLogger::NextAlarmId() const {
  // After 0xFFFFFFFF the unsigned sum is 0, which is kNoAlarm and is skipped. If alarm 1 is still
  // pending, the result is 2.
  std::uint32_t id = last_alarm_id_ + 1;
  while (id == kNoAlarm || pending_alarms_.contains(id)) ++id;
  return id;
}

void EventLogger::Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  callback_->OnNotify(event, result, extra);
}

void EventLogger::NotifyValue(std::uint32_t value) { callback_->OnValue(value); }

void EventLogger::OnServerValue(std::uint32_t value) {
  // A server value that comes while the logger is closing is dropped.
  if (!IsClosing()) callback_->OnServerValue(value);
}

}  // namespace jxhist
