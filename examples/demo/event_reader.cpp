#include "event_reader.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "receiver.h"
#include "site.h"

namespace demo {
namespace {

using namespace jxhist;

constexpr std::uint32_t kBatchSize = 100;

Occurrence Copy(const EventRecord& record, EventKind kind) {
  Occurrence occurrence{record.eventId, kind, record.time, Narrow(record.tagName),
                        Narrow(record.description)};
  if (kind == EventKind::kAlarmReset) occurrence.time = record.resetTime;
  if (kind == EventKind::kAlarmAcknowledged) {
    occurrence.time = record.ackTime;
    occurrence.text = Narrow(record.ackComment);
  }
  return occurrence;
}

}  // namespace

// Gathers the batches of one query at a time.
class EventReader::Collector : public Receiver<IZeltoEventsReceiver, ConnectEvent::kDataBaseOpen> {
 public:
  void OnData(std::uint32_t /*seq*/, EventsAnswer code, std::uint32_t count,
              const EventRecord* records, const EventKind* kinds) override {
    const std::lock_guard lock(answer_mutex_);
    for (std::uint32_t i = 0; i < count; ++i) answer_.push_back(Copy(records[i], kinds[i]));
    ended_ = code == EventsAnswer::kQueryEnded;
    answered_.notify_all();
  }

  std::vector<Occurrence> TakeAnswer() {
    std::unique_lock lock(answer_mutex_);
    answered_.wait_for(lock, std::chrono::milliseconds(kTimeoutMs), [this] { return ended_; });
    Check(std::exchange(ended_, false) ? S_OK : ZELTO_E_TIMEOUT, "waiting for the events");
    return std::exchange(answer_, {});
  }

 private:
  std::mutex answer_mutex_;
  std::condition_variable answered_;
  std::vector<Occurrence> answer_;
  bool ended_ = false;
};

EventReader::EventReader(IZeltoODBCEvents& database, const char16_t* name)
    : collector_(MakeCom<Collector>()) {
  Check(database.OpenEvents(name, collector_.get(), events_.Put()), "creating the events object");
  Check(collector_->WaitUntilOpen(), "opening the events");
}

EventReader::~EventReader() = default;

std::vector<Occurrence> EventReader::ReadAll() const {
  const EventFilter everything;
  Check(events_->StartQuery(0, /*start=*/0, /*end=*/0, &everything, kBatchSize, kBatchSize,
                            /*tag=*/0),
        "querying the events");
  return collector_->TakeAnswer();
}

void EventReader::Acknowledge(std::uint64_t id, Time time, const char16_t* user,
                              const char16_t* comment) const {
  Check(events_->Acknowledge(1, &time, &id, &user, &comment), "acknowledging the alarm");
}

}  // namespace demo
