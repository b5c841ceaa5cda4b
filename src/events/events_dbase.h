/*
 * Declares the object through which a caller puts queries and edits to one database and hears the
 * answers through a single receiver. Initialize comes first, since it names the database and takes
 * the receiver. The requests are queued, so their HRESULT does not tell what the server made of
 * them; that comes later, through OnData. Where a request takes a tag, its answer carries the tag
 * as `seq`, which tells apart several requests under way.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "events/event_user.h"
#include "jxhist/events.h"
#include "jxhist/implements.h"
#include "values/callback_ptr.h"

namespace jxhist {

// Reads and edits the events and alarms of one database. Create it with CreateObject.
class EventsDBase final : public Implements<IZeltoEventsEdit, IZeltoEvents>, public EventUser {
 public:
  // Starts to connect. With a server and a database the name is not registered.
  HRESULT Initialize(const char16_t* name, IZeltoEventsReceiver* receiver,
                     std::u16string_view server, std::u16string_view database);

  HRESULT StartQuery(std::uint32_t p1, std::uint64_t start, std::uint64_t end,
                     const EventFilter* filter, std::uint32_t p2, std::uint32_t p3,
                     std::uint32_t tag) override;
  HRESULT QueryAtTime(std::uint64_t time, const EventFilter* filter, std::uint32_t tag) override;
  HRESULT Acknowledge(std::uint32_t count, const std::uint64_t* times,
                      const std::uint64_t* event_ids, const char16_t* const* users,
                      const char16_t* const* comments) override;
  HRESULT SendTextG(const char16_t* text) override;
  HRESULT SendTextQ(const char16_t* text) override;
  HRESULT StartQueryAll(const EventFilter* filter, std::uint32_t p1, std::uint32_t p2,
                        std::uint32_t tag) override;
  HRESULT StartQueryFrom(const EventFilter* filter, std::uint64_t time, std::uint32_t p1,
                         std::uint32_t p2, std::uint32_t tag) override;
  HRESULT SendRequestU(std::uint32_t value) override;
  HRESULT DeleteEvents(std::uint32_t tag, std::uint32_t count,
                       const std::uint64_t* event_ids) override;
  HRESULT WriteRecords(std::uint32_t tag, std::uint32_t count, const EventRecord* records) override;
  HRESULT LogSystemEvent(std::uint64_t time, const char16_t* user, std::uint32_t area_count,
                         const char16_t* const* areas, std::uint32_t priority,
                         const char16_t* process, const char16_t* description) override;

  HRESULT NotImplemented5(std::uint32_t /*value*/) override { return E_NOTIMPL; }
  HRESULT NotImplemented7(std::uint32_t /*value*/) override { return E_NOTIMPL; }
  HRESULT NotImplemented8(std::uint32_t /*value*/) override { return E_NOTIMPL; }
  HRESULT NotImplemented9() override { return E_NOTIMPL; }
  // E_INVALIDARG, where the calls above give E_NOTIMPL, so a caller can tell the two groups apart
  // by the code.
  HRESULT InvalidRequest15(std::uint32_t /*value*/) override { return E_INVALIDARG; }
  HRESULT InvalidRequest16(std::uint32_t /*value*/) override { return E_INVALIDARG; }

  void Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void NotifyValue(std::uint32_t value) override;
  void SetResolvedName(const std::u16string& resolved) override;
  void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count, const EventRecord* records,
              const EventKind* kinds);

 private:
  ~EventsDBase() override = default;
  // The last release can wait for the server, so it must not happen under a lock that the
  // receiver's callbacks need. ArchiveRX::SetTarget drops its old target after unlocking for this
  // reason.
  void OnFinalRelease() noexcept override { Close(); }

  // A request that starts with this object's id and the fields.
  QueuedEvent NewItem(EventOpcode opcode, auto... fields) const;
  // Queues such a request, with the filter after the fields.
  HRESULT EnqueueQuery(EventOpcode opcode, const EventFilter* filter, auto... fields) noexcept;
  // As this is noexcept, an exception that got out would end the process. What WriteEventRecord
  // throws has to come back as the HRESULT.
  HRESULT EnqueueRecord(const EventRecord& record) noexcept;

  // A receiver that holds this object in turn, as ArchiveRX does, forms a cycle of references that
  // one side has to break.
  CallbackPtr<IZeltoEventsReceiver> receiver_;
};

}  // namespace jxhist
