/*
 * Logs events, queries them in several ways, then acknowledges, writes and deletes. The receiver
 * publishes what the conversation waits for through atomics, as answers may come on another
 * thread: the connection, the end of the tagged query and the id of the last record. Without a
 * connection, or without that end, the conversation stops early.
 */
#include <span>

#include "fuzz/support/conversations.h"
#include "fuzz/support/plant.h"
#include "fuzz/support/receivers.h"
#include "values/text.h"

namespace jxhist::fuzz {
namespace {

constexpr std::uint32_t kBatchSize = 3;
// Only the last request has it.
constexpr std::uint32_t kLastTag = 1;

class EventsReceiver final : public Receiver<IZeltoEventsReceiver, ConnectEvent::kDataBaseOpen> {
 public:
  bool finished() const { return finished_; }
  std::uint64_t newest_id() const { return newest_id_; }

 private:
  void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count, const EventRecord* records,
              const EventKind* /*kinds*/) override {
    for (const EventRecord& record : std::span(records, count)) {
      for (const char16_t* text : {record.user, record.ackUser, record.ackComment, record.process,
                                   record.tagName, record.description, record.extraText}) {
        // Measuring a text reads it up to its terminator, so a bad pointer or a missing end shows
        // here.
        characters_ += View(text).size();
      }
      for (const char16_t* area : std::span(record.areas, record.areaCount)) {
        characters_ += View(area).size();
      }
      newest_id_ = record.eventId;
    }
    // Set after newest_id_, so whoever sees the end also sees the id of the last record before it.
    if (seq == kLastTag && code == EventsAnswer::kQueryEnded) finished_ = true;
  }

  std::atomic<std::size_t> characters_ = 0;
  std::atomic<std::uint64_t> newest_id_ = 0;
  std::atomic<bool> finished_ = false;
};

}  // namespace

void UseEvents(const Site& site) {
  // Held to the end of the function, so the logger still exists when its alarm is acknowledged
  // below.
  const auto logger = LogEvents(site, kEnd);
  const auto receiver = MakeCom<EventsReceiver>();
  ComPtr<IZeltoEvents> created;
  Check(NewZeltoEvents(0, kProcess, receiver.get(), created.Put()) == S_OK);
  const auto events = created.As<IZeltoEventsEdit>();
  if (!site.Await([&] { return receiver->connected(); })) return;

  const EventFilter all;
  // The logged texts suit this filter: tank fits t?n*, and north fits *r*.
  const EventFilter some{
      .flags = EventFilter::kArea | EventFilter::kTagName | EventFilter::kPriority,
      .maxPriority = 9,
      .tagName = u"t?n*",
      .area = u"*r*"};
  site.Expect(events->QueryAtTime(kEnd, &all, 0));
  site.Expect(events->StartQueryAll(&all, 0, kBatchSize, 0));
  site.Expect(events->StartQueryFrom(&some, kEnd, 0, kBatchSize, 0));
  site.Expect(events->SendRequestU(0));
  site.Expect(events->StartQuery(0, 0, 0, &all, kBatchSize, 0, kLastTag));
  if (!site.Await([&] { return receiver->finished(); })) return;

  // This is the alarm whose logger wants to hear of it.
  const std::uint64_t id = receiver->newest_id();
  const char16_t* const text = u"seen";
  const EventRecord record{.mask = EventRecord::kEventTime | EventRecord::kUser, .user = text};
  site.Expect(events->Acknowledge(1, &kEnd, &id, &text, &text));
  site.Expect(events->SendTextG(text));
  site.Expect(events->WriteRecords(0, 1, &record));
  // Last, because it names the same event as Acknowledge, which needs it to exist.
  site.Expect(events->DeleteEvents(0, 1, &id));
}

}  // namespace jxhist::fuzz
