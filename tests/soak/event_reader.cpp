/*
 * Reads a tag's events back in two ways: an actor queries recent spans while the tag is being
 * written, and the audit functions read everything once the loggers are gone. Both turn the
 * batches of an answer into occurrences with Append. The actor's receiver has the journal judge
 * each batch inside the callback, whereas the Collector gathers batches until the query ends and
 * leaves judging to the caller. Alarm ids travel from the callback to the actor's next turn
 * through an atomic, as the two may run on different threads.
 */
#include "soak/event_reader.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "jxhist/events.h"
#include "soak/receiver.h"
#include "soak/report.h"

namespace jxhist::soak {
namespace {

constexpr std::uint32_t kBatchSize = 50;
constexpr const char16_t* kOperator = u"operator";

ComPtr<IZeltoEvents> OpenEvents(const Route& route, IZeltoEventsReceiver* receiver) {
  ComPtr<IZeltoEvents> events;
  Require("NewZeltoEventsEx", NewZeltoEventsEx(0, route.ProcessName().c_str(), receiver,
                                               events.Put(), route.computer(), kDatabase));
  return events;
}

HRESULT StartQuery(IZeltoEvents& events, const char16_t* tag, std::uint64_t start,
                   std::uint64_t end) {
  const EventFilter filter{.flags = EventFilter::kTagName, .tagName = tag};
  return events.StartQuery(0, start, end, &filter, kBatchSize, 0, /*tag=*/0);
}

// Acknowledgements are left out: they come from the readers, which keep no journal.
void Append(std::uint32_t count, const EventRecord* records, const EventKind* kinds,
            std::vector<Occurrence>& found) {
  for (std::uint32_t index = 0; index < count; ++index) {
    const EventRecord& record = records[index];
    const EventKind kind = kinds[index];
    if (kind == EventKind::kAlarmAcknowledged) continue;
    // The writer offers a reset under the time of the reset, so that is the time the journal must
    // be asked for. A null description counts as an empty one, since the journal holds strings.
    found.push_back({kind, kind == EventKind::kAlarmReset ? record.resetTime : record.time,
                     record.priority, record.description != nullptr ? record.description : u""});
  }
}

class EventsReceiver : public Receiver<IZeltoEventsReceiver, ConnectEvent::kDataBaseOpen> {
 public:
  EventsReceiver(Actor& owner, const Route& route, EventJournal& journal)
      : Receiver(owner, route), journal_(journal) {}

  // The id of an alarm that has come by since the last call, or 0.
  std::uint64_t TakeAlarm() { return alarm_.exchange(0); }

  // May run while the actor is in a turn, so it shares only the journal, which locks, and the
  // atomic alarm id with it.
  void OnData(std::uint32_t /*seq*/, EventsAnswer code, std::uint32_t count,
              const EventRecord* records, const EventKind* kinds) override {
    std::vector<Occurrence> found;
    Append(count, records, kinds, found);
    journal_.AuditExcerpt(found);
    // The count is tested first because an empty batch has no first kind. Only the first record is
    // looked at, and a newer alarm replaces one not yet taken.
    if (count > 0 && kinds[0] == EventKind::kAlarmSet) alarm_ = records[0].eventId;
    if (code == EventsAnswer::kQueryEnded) Count(Tally::kEventQueries);
    // This may give the owner a turn within the callback, so it comes after the batch has been
    // dealt with.
    Meddle();
  }

 private:
  EventJournal& journal_;
  std::atomic<std::uint64_t> alarm_ = 0;
};

class EventReader : public Actor {
 public:
  EventReader(Crew& crew, const Route& route, EventJournal& journal, Random random)
      : Actor(crew, "reader of " + journal.label(), random), route_(route), journal_(journal) {}

 private:
  // An alarm goes before a query, and a turn does at most one of the two. The id is taken out
  // before the call, so an acknowledgement refused by a full queue is not tried again.
  void Work() override {
    if (!events_) {
      receiver_ = MakeCom<EventsReceiver>(*this, route_, journal_);
      events_ = OpenEvents(route_, receiver_.get());
    }
    const std::uint64_t end = journal_.TimeBack(0);
    if (const std::uint64_t alarm = receiver_->TakeAlarm(); alarm != 0) {
      Check("Acknowledge", events_->Acknowledge(1, &end, &alarm, &kOperator, &kOperator),
            {ZELTO_E_QUEUE_FULL});
    } else if (end != 0 && random_.OneIn(4)) {
      const std::uint64_t start = journal_.TimeBack(random_.Magnitude(7));
      Check("StartQuery", StartQuery(*events_, journal_.name(), start, end), {ZELTO_E_QUEUE_FULL});
    }
  }

  // Crew may call this before the actor has had any turn, hence the test for a receiver. Both
  // pointers end up empty, so the next Work starts with a new pair.
  void Release() override {
    if (receiver_) receiver_->hearing().Retire();
    events_.Reset();
    receiver_.Reset();
  }

  // No answer to a query is owed, because one that a lost connection cuts short is not resumed.
  bool IsSettled() const override { return !events_ || receiver_->is_open(); }

  // The route and the journal are borrowed and must outlive the actor.
  const Route& route_;
  EventJournal& journal_;
  ComPtr<EventsReceiver> receiver_;
  ComPtr<IZeltoEvents> events_;
};

// Gathers the answer to one query.
class Collector : public Implements<IZeltoEventsReceiver> {
 public:
  bool has_ended() const { return has_ended_; }
  const std::vector<Occurrence>& found() const { return found_; }

  void OnData(std::uint32_t /*seq*/, EventsAnswer code, std::uint32_t count,
              const EventRecord* records, const EventKind* kinds) override {
    Append(count, records, kinds, found_);
    // Set after the batch is appended: found_ has no lock, and ReadAll looks at it only once this
    // has turned true.
    has_ended_ = code == EventsAnswer::kQueryEnded;
  }
  void OnNotify(ConnectEvent /*event*/, HRESULT /*result*/, std::uint32_t /*extra*/) override {}
  void OnValue(std::uint32_t /*value*/) override {}

 private:
  std::vector<Occurrence> found_;
  std::atomic<bool> has_ended_ = false;
};

std::vector<Occurrence> ReadAll(const Route& route, const char16_t* tag, Watchdog& watchdog) {
  // Declared before the events object, so it is destroyed after it.
  const auto collector = MakeCom<Collector>();
  const ComPtr<IZeltoEvents> events = OpenEvents(route, collector.get());
  // Zeros for start and end leave the span open, because AuditWhole treats each record that is not
  // found as a gap.
  Require("the last StartQuery", StartQuery(*events, tag, 0, 0));
  watchdog.Await("the last event query", [&] { return collector->has_ended(); });
  // Returned as a copy, because the collector goes away with this function.
  return collector->found();
}

}  // namespace

std::unique_ptr<Actor> NewEventReader(Crew& crew, const Route& route, EventJournal& journal,
                                      Random random) {
  return std::make_unique<EventReader>(crew, route, journal, random);
}

Reading AuditEvents(const Route& route, EventJournal& journal, Watchdog& watchdog) {
  const std::vector<Occurrence> found = ReadAll(route, journal.name(), watchdog);
  journal.AuditWhole(found);
  return Reading::Of(found);
}

void AuditEventsAgain(const Route& route, const std::u16string& name, const Reading& first,
                      Watchdog& watchdog) {
  // Compares two readings with each other, so no journal is needed and nothing is tallied a second
  // time but the tag.
  ExpectReadAgain(name, "records", first, Reading::Of(ReadAll(route, name.c_str(), watchdog)));
  Count(Tally::kTagsReadAgain);
}

}  // namespace jxhist::soak
