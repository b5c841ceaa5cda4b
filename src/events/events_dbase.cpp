/*
 * Serializes the queries, acknowledgements and other requests of an events object into queue
 * items, and passes the answers to its receiver. Requests that expect an answer are built by
 * NewItem, which puts the user id in front, and the EventMaster finds the object again by the id
 * in the server's message. Plain records go through EnqueueRecord without that prefix. Arguments
 * are serialized before a call returns, so nothing in the queue points to the caller's memory.
 */
#include "events/events_dbase.h"

#include <span>
#include <utility>

#include "connection/master_manager.h"
#include "values/boundary.h"
#include "values/byte_writer.h"
#include "values/text.h"

namespace jxhist {
namespace {

constexpr std::u16string_view kAnyProcess = u"*";
// Inclusive: LogSystemEvent takes 1000 and refuses 1001.
constexpr std::uint32_t kMaxPriority = 1000;

}  // namespace

HRESULT EventsDBase::Initialize(const char16_t* name, IZeltoEventsReceiver* receiver,
                                std::u16string_view server, std::u16string_view database) {
  // The receiver is set once, so a second call is refused, even if the connection request of the
  // first one failed.
  if (View(name).empty() || receiver == nullptr || receiver_) return E_INVALIDARG;
  receiver_ = ComPtr(receiver);
  // The name is not stored here, as EventLogger does. It stays empty until SetResolvedName is
  // called, and queries made before then carry kAnyProcess.
  return library().masters().RequestEventConnection(name, *this, /*is_logger=*/false, server,
                                                    database);
}

// The fields go out in argument order, each in its own type, so the type that a caller passes is
// part of the format. StartQuery, for instance, yields u32 user id | u32 tag | u64 start | u64 end
// | u32 p1 | u32 p3 | u32 p2, and then the filter.
QueuedEvent EventsDBase::NewItem(EventOpcode opcode, auto... fields) const {
  QueuedEvent item{.opcode = opcode};
  ByteWriter writer(item.payload);
  writer.Write(user_id());
  (writer.Write(fields), ...);
  return item;
}

HRESULT EventsDBase::EnqueueQuery(EventOpcode opcode, const EventFilter* filter,
                                  auto... fields) noexcept {
  if (filter == nullptr) return E_INVALIDARG;
  // Enqueue calls this under the queue's lock. A new name therefore arrives either before the item
  // is made, and is written into it, or after it is queued, and is patched in at the offset kept
  // below.
  const auto make_query = [&](std::u16string_view own_name) {
    QueuedEvent item = NewItem(opcode, fields...);
    item.process_offsets = {
        WriteFilter(*filter, own_name.empty() ? kAnyProcess : own_name, item.payload)};
    return item;
  };
  return NoThrow([&] { return Enqueue(make_query); });
}

HRESULT EventsDBase::EnqueueRecord(const EventRecord& record) noexcept {
  return NoThrow([&] {
    // Unlike in EventLogger::EnqueueRecord, the offset of the process is not kept, because a
    // process in these records is the caller's choice and not this user's name.
    QueuedEvent item;
    WriteEventRecord(record, item.payload);
    return Enqueue(std::move(item));
  });
}

// In this query and the next two, the last two parameters travel in reverse order.
HRESULT EventsDBase::StartQuery(std::uint32_t p1, std::uint64_t start, std::uint64_t end,
                                const EventFilter* filter, std::uint32_t p2, std::uint32_t p3,
                                std::uint32_t tag) {
  return EnqueueQuery(EventOpcode::kQuery, filter, tag, start, end, p1, p3, p2);
}

HRESULT EventsDBase::StartQueryAll(const EventFilter* filter, std::uint32_t p1, std::uint32_t p2,
                                   std::uint32_t tag) {
  return EnqueueQuery(EventOpcode::kQueryAll, filter, tag, p2, p1);
}

HRESULT EventsDBase::StartQueryFrom(const EventFilter* filter, std::uint64_t time, std::uint32_t p1,
                                    std::uint32_t p2, std::uint32_t tag) {
  return EnqueueQuery(EventOpcode::kQueryFrom, filter, tag, time, p2, p1);
}

HRESULT EventsDBase::QueryAtTime(std::uint64_t time, const EventFilter* filter, std::uint32_t tag) {
  return EnqueueQuery(EventOpcode::kQueryAtTime, filter, tag, time);
}

HRESULT EventsDBase::Acknowledge(std::uint32_t count, const std::uint64_t* times,
                                 const std::uint64_t* event_ids, const char16_t* const* users,
                                 const char16_t* const* comments) {
  // Comes before the null checks, so an empty call may pass null arrays.
  if (count == 0) return S_OK;
  if (times == nullptr || event_ids == nullptr || users == nullptr || comments == nullptr) {
    return E_INVALIDARG;
  }
  for (std::uint32_t index = 0; index < count; ++index) {
    // The ids are checked as the loop reaches them. With the ids 5, 0 and 7, the record for 5 is
    // already queued when the call returns E_INVALIDARG, and 7 is not looked at.
    if (event_ids[index] == 0) return E_INVALIDARG;
    const std::uint32_t mask = EventRecord::kEventId | EventRecord::kAlarm | EventRecord::kAckTime |
                               BitIfGiven(users[index], EventRecord::kAckUser) |
                               BitIfGiven(comments[index], EventRecord::kAckComment);
    const HRESULT result = EnqueueRecord({.mask = mask,
                                          .eventId = event_ids[index],
                                          .ackTime = times[index],
                                          .ackUser = users[index],
                                          .ackComment = comments[index]});
    // A full queue also ends the loop partway, and the records before this one stay queued.
    if (Failed(result)) return result;
  }
  return S_OK;
}

HRESULT EventsDBase::SendTextG(const char16_t* text) {
  return EnqueueText(EventOpcode::kTextG, text);
}

HRESULT EventsDBase::SendTextQ(const char16_t* text) {
  return EnqueueText(EventOpcode::kTextQ, text);
}

HRESULT EventsDBase::SendRequestU(std::uint32_t value) {
  // The answer reaches OnData as EventsAnswer::kQueryFromRecords, the code that StartQueryFrom's
  // records have too.
  return NoThrow([&] { return Enqueue(NewItem(EventOpcode::kRequestU, value)); });
}

HRESULT EventsDBase::DeleteEvents(std::uint32_t tag, std::uint32_t count,
                                  const std::uint64_t* event_ids) {
  // A count of 0 may come with a null pointer. The item is queued all the same, with a count of 0
  // and no ids.
  if (count != 0 && event_ids == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    QueuedEvent item = NewItem(EventOpcode::kDeleteEvents, tag, count);
    for (const std::uint64_t id : std::span(event_ids, count)) ByteWriter(item.payload).Write(id);
    return Enqueue(std::move(item));
  });
}

HRESULT EventsDBase::WriteRecords(std::uint32_t tag, std::uint32_t count,
                                  const EventRecord* records) {
  if (count != 0 && records == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    QueuedEvent item = NewItem(EventOpcode::kWriteRecords, tag, count);
    // The records follow the count in one item, so they are sent or kept together.
    for (const EventRecord& record : std::span(records, count)) {
      WriteEventRecord(record, item.payload);
    }
    return Enqueue(std::move(item));
  });
}

HRESULT EventsDBase::LogSystemEvent(std::uint64_t time, const char16_t* user,
                                    std::uint32_t area_count, const char16_t* const* areas,
                                    std::uint32_t priority, const char16_t* process,
                                    const char16_t* description) {
  // The process and the description must be given, because the mask below sets their bits
  // unconditionally. Only the user is optional.
  if (View(description).empty() || View(process).empty() || priority > kMaxPriority ||
      !AreValidAreas(area_count, areas)) {
    return E_INVALIDARG;
  }
  const std::uint32_t mask = EventRecord::kSystemEvent | EventRecord::kEventTime |
                             EventRecord::kPriority | EventRecord::kProcess | EventRecord::kAreas |
                             EventRecord::kDescription | BitIfGiven(user, EventRecord::kUser);
  return EnqueueRecord({.mask = mask,
                        .user = user,
                        .time = time,
                        .priority = priority,
                        .process = process,
                        .areaCount = area_count,
                        .areas = areas,
                        .description = description});
}

void EventsDBase::Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  receiver_->OnNotify(event, result, extra);
}

void EventsDBase::NotifyValue(std::uint32_t value) { receiver_->OnValue(value); }

void EventsDBase::SetResolvedName(const std::u16string& resolved) {
  // An object whose name is kAnyProcess keeps it, because a resolved name would narrow its queued
  // queries to one process.
  if (name() != kAnyProcess) EventUser::SetResolvedName(resolved);
}

void EventsDBase::OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count,
                         const EventRecord* records, const EventKind* kinds) {
  // The arrays belong to a batch that DeliverRecords destroys after this call, so they are valid
  // only during it. For a completion the count is 0 and both pointers are null.
  if (!IsClosing()) receiver_->OnData(seq, code, count, records, kinds);
}

}  // namespace jxhist
