#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/connect_event.h"
#include "jxhist/event_record.h"
#include "jxhist/unknown.h"

// Reading and editing events and alarms; docs/events.md says what keldrind does with each call.
// Every time is a count of 100 ns since 1601-01-01 00:00 UTC.

namespace jxhist {

/// What a call of IZeltoEventsReceiver::OnData brings.
enum class EventsAnswer : std::int32_t {
  /// A batch of records for StartQuery.
  kQueryRecords = 1,
  /// A batch of records for StartQueryAll.
  kQueryAllRecords = 2,
  /// A batch of records for StartQueryFrom, or the answer to SendRequestU.
  kQueryFromRecords = 3,
  /// The last batch of one of these three queries has been delivered.
  kQueryEnded = 4,
  /// The whole answer to QueryAtTime.
  kRecordsAtTime = 5,
  /// DeleteEvents was carried out.
  kEventsDeleted = 6,
  /// WriteRecords was carried out.
  kRecordsWritten = 7,
};

/// The application's side of an events object, which holds a reference to it. It may make requests,
/// and create or release objects, from any of these calls.
class IZeltoEventsReceiver : public IUnknown {
 public:
  static constexpr IID kIid{
      0x090FF7B6, 0xFFA4, 0x11D0, {0xAA, 0x93, 0x00, 0xA0, 0x24, 0x9E, 0xA9, 0x9A}};

  /// Brings an answer, on the library's notification thread. `seq` is the tag of its request. The
  /// `count` records and their kinds last until the call returns. An answer that is not made of
  /// records has null for both.
  virtual void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count,
                      const EventRecord* records, const EventKind* kinds) = 0;

  /// Reports the connection's progress, on one of the library's threads or from within the factory.
  virtual void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) = 0;

  /// Passes on a value from the object's channel. The library itself sends none.
  virtual void OnValue(std::uint32_t value) = 0;

 protected:
  ~IZeltoEventsReceiver() = default;
};

/// Queries and acknowledges the events and alarms of one database. Any thread may call it. A call
/// copies its arguments into a queue, which the library sends in the background; the answers go to
/// the receiver, with the caller's `tag`. `p1`, `p2` and `p3` reach the server unchanged. A
/// query may see changes that were queued after it.
///
/// A request reaches the server at least once: if the connection is lost before the server's reply,
/// it is sent again and may be carried out twice. An answer that is under way when the connection
/// is lost is not resumed. The last Release sends what is left, unless it comes before
/// ConnectEvent::kDataBaseOpen or while the server is unreachable, and ends all answers.
///
/// A call fails with E_INVALIDARG for a null filter or array or a text that is too long, and with
/// ZELTO_E_QUEUE_FULL while there is no connection and more than MaxQueueSize items wait.
class IZeltoEvents : public IUnknown {
 public:
  static constexpr IID kIid{
      0x090FF7B5, 0xFFA4, 0x11D0, {0xAA, 0x93, 0x00, 0xA0, 0x24, 0x9E, 0xA9, 0x9A}};

  /// Asks for the records from `start` to `end`, where 0 is open, in time order and in batches of
  /// at most `p2`. An alarm comes once for each of its times that is in the range. A query whose
  /// filter names a process should wait for ConnectEvent::kRegistered, which gives the queries that
  /// are queued by then the object's own process instead.
  virtual HRESULT StartQuery(std::uint32_t p1, std::uint64_t start, std::uint64_t end,
                             const EventFilter* filter, std::uint32_t p2, std::uint32_t p3,
                             std::uint32_t tag) = 0;

  /// Asks for the alarms that are set at `time`.
  virtual HRESULT QueryAtTime(std::uint64_t time, const EventFilter* filter, std::uint32_t tag) = 0;

  /// Only keeps its slot, and returns E_NOTIMPL.
  virtual HRESULT NotImplemented5(std::uint32_t value) = 0;

  /// Acknowledges `count` alarms, each named by its EventRecord::eventId. A user or comment may be
  /// null, but not their arrays. An id of 0 (E_INVALIDARG) or another failure ends the call, and
  /// the entries before it stay queued.
  virtual HRESULT Acknowledge(std::uint32_t count, const std::uint64_t* times,
                              const std::uint64_t* event_ids, const char16_t* const* users,
                              const char16_t* const* comments) = 0;

  /// These three only keep their slot, and return E_NOTIMPL.
  virtual HRESULT NotImplemented7(std::uint32_t value) = 0;
  virtual HRESULT NotImplemented8(std::uint32_t value) = 0;
  virtual HRESULT NotImplemented9() = 0;

  /// Each sends a text, which may be empty. Its meaning lies with the server.
  virtual HRESULT SendTextG(const char16_t* text) = 0;
  virtual HRESULT SendTextQ(const char16_t* text) = 0;

  /// A query without a time, in batches of at most `p2`. Which records it covers lies with the
  /// server: keldrind gives the alarms that are not yet reset or not yet acknowledged.
  virtual HRESULT StartQueryAll(const EventFilter* filter, std::uint32_t p1, std::uint32_t p2,
                                std::uint32_t tag) = 0;

  /// Asks for the records from `time` on, in batches of at most `p2`.
  virtual HRESULT StartQueryFrom(const EventFilter* filter, std::uint64_t time, std::uint32_t p1,
                                 std::uint32_t p2, std::uint32_t tag) = 0;

  /// Sends a value. Its meaning lies with the server: keldrind answers with no records and the
  /// value as `seq`, once it has answered all earlier queries.
  virtual HRESULT SendRequestU(std::uint32_t value) = 0;

  /// These two only keep their slot, and return E_INVALIDARG.
  virtual HRESULT InvalidRequest15(std::uint32_t value) = 0;
  virtual HRESULT InvalidRequest16(std::uint32_t value) = 0;

 protected:
  ~IZeltoEvents() = default;
};

/// Every events object answers to this interface too.
class IZeltoEventsEdit : public IZeltoEvents {
 public:
  static constexpr IID kIid{
      0x95535881, 0x671B, 0x48E3, {0xA4, 0x71, 0xBE, 0x4F, 0x7C, 0x64, 0x8B, 0x13}};

  /// Deletes `count` events or alarms. The array may be null if `count` is 0.
  virtual HRESULT DeleteEvents(std::uint32_t tag, std::uint32_t count,
                               const std::uint64_t* event_ids) = 0;

  /// Stores `count` whole records, such as those of another database, under new ids. The array may
  /// be null if `count` is 0.
  virtual HRESULT WriteRecords(std::uint32_t tag, std::uint32_t count,
                               const EventRecord* records) = 0;

  /// Logs a system event. It needs a process, a description and at least one area, none of them
  /// empty, and a priority of at most 1000. The user may be null.
  virtual HRESULT LogSystemEvent(std::uint64_t time, const char16_t* user, std::uint32_t area_count,
                                 const char16_t* const* areas, std::uint32_t priority,
                                 const char16_t* process, const char16_t* description) = 0;

 protected:
  ~IZeltoEventsEdit() = default;
};

extern "C" {

/// Creates an events object for the database of the process `name`, written `\\computer\process`,
/// and stores a reference to it in `*events`. It connects in the background and queues requests
/// meanwhile. `reserved` is ignored.
///
/// E_INVALIDARG for a null pointer or an empty name, E_UNEXPECTED before ZeltoTraceStartup.
JXHIST_API HRESULT NewZeltoEvents(std::uint32_t reserved, const char16_t* name,
                                  IZeltoEventsReceiver* receiver, IZeltoEvents** events);

/// The same for a given server and database, instead of those that the process names.
/// Give both or neither.
JXHIST_API HRESULT NewZeltoEventsEx(std::uint32_t reserved, const char16_t* name,
                                    IZeltoEventsReceiver* receiver, IZeltoEvents** events,
                                    const char16_t* server, const char16_t* database);

}  // extern "C"

}  // namespace jxhist
