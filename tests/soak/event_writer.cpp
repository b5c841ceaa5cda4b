/*
 * Logs a random mix of events, alarms and alarm resets, and tells the journal what the database
 * should hold. Each record is offered to the journal before the library is called, and taken back
 * with RefuseLast if the call is refused. A turn creates a logger if there is none, and Release
 * ends it along with the alarms it had open, while the clock runs on from one logger to the next.
 */
#include "soak/event_writer.h"

#include <cstdint>
#include <map>
#include <string>

#include "jxhist/event_logger.h"
#include "soak/receiver.h"
#include "soak/report.h"

namespace jxhist::soak {
namespace {

constexpr const char16_t* kArea = u"boiler house";

class LoggerCallback : public Receiver<IZeltoEventLoggerCallback, ConnectEvent::kDataBaseOpen> {
 public:
  using Receiver::Receiver;

  void OnServerValue(std::uint32_t /*value*/) override { Meddle(); }
};

class EventWriter : public Actor {
 public:
  EventWriter(Crew& crew, const Route& route, EventJournal& journal, Random random)
      : Actor(crew, "writer of " + journal.label(), random), route_(route), journal_(journal) {}

 private:
  void Work() override {
    if (!logger_) {
      callback_ = MakeCom<LoggerCallback>(*this, route_);
      Require("NewZeltoEventLogger",
              NewZeltoEventLogger(0, route_.ProcessName().c_str(), callback_.get(), logger_.Put()));
    }
    for (auto count = random_.Magnitude(3); count > 0; --count) {
      time_ += random_.Magnitude(24);
      if (random_.OneIn(2)) {
        // Half of the records are events. With alarms open, the rest splits evenly between setting
        // and resetting; with none open it is always setting, so ResetAlarm never meets an empty
        // map.
        LogEvent();
      } else if (alarms_.empty() || random_.OneIn(2)) {
        SetAlarm();
      } else {
        ResetAlarm();
      }
    }
  }

  void Release() override {
    // The journal is told what came of the release, and the callback is dropped only after the
    // logger.
    if (logger_) journal_.EndLogger(route_.ReleaseLogger(logger_, callback_->hearing()));
    callback_.Reset();
    // The ids came from the logger that has just gone, so the next one must not reset them.
    alarms_.clear();
  }

  bool IsSettled() const override { return !logger_ || (callback_->is_open() && route_.IsUp()); }

  Occurrence Offer(EventKind kind) {
    const auto letter = static_cast<char16_t>(u'a' + random_.Below(26));
    // The text is one letter repeated: a draw of 2 and a length of 4 give "cccc".
    Occurrence occurrence{kind, time_, random_.Below(1000),
                          std::u16string(random_.Magnitude(6), letter)};
    // Offered ahead of the call because a reader may get the record before the call returns, and
    // would report a breach if the journal did not know it.
    journal_.Offer(occurrence);
    return occurrence;
  }

  bool IsAccepted(HRESULT result) {
    const bool accepted = Check("an event logger's call", result, {ZELTO_E_QUEUE_FULL});
    // This refuses the latest offer, so nothing else may be offered between an Offer and its
    // result.
    if (!accepted) journal_.RefuseLast();
    return accepted;
  }

  void LogEvent() {
    const Occurrence event = Offer(EventKind::kEvent);
    IsAccepted(logger_->LogEvent(event.time, journal_.name(), /*user=*/nullptr, 1, &kArea,
                                 event.priority, event.description.c_str()));
  }

  void SetAlarm() {
    const Occurrence alarm = Offer(EventKind::kAlarmSet);
    std::uint32_t id = 0;
    if (IsAccepted(logger_->SetAlarm(alarm.time, journal_.name(), 1, &kArea,
                                     alarm.description.c_str(), /*user=*/nullptr,
                                     /*extra_text=*/nullptr, alarm.priority, /*flag=*/true, &id))) {
      // Remembered only once accepted, as the id is of use only then.
      alarms_.emplace(id, alarm);
    }
  }

  void ResetAlarm() {
    // These refer into the map, so the entry may be erased only after their last use. A refused
    // reset keeps it, and a later turn can try again.
    const auto& [id, alarm] = *alarms_.begin();
    journal_.Offer({EventKind::kAlarmReset, time_, alarm.priority, alarm.description});
    if (IsAccepted(logger_->ResetAlarm(time_, id, /*flag=*/true))) alarms_.erase(alarms_.begin());
  }

  const Route& route_;
  EventJournal& journal_;
  ComPtr<LoggerCallback> callback_;
  ComPtr<IZeltoEventLogger> logger_;
  // Those that the logger has set and not reset.
  std::map<std::uint32_t, Occurrence> alarms_;
  std::uint64_t time_ = kFirstTime;
};

}  // namespace

std::unique_ptr<Actor> NewEventWriter(Crew& crew, const Route& route, EventJournal& journal,
                                      Random random) {
  return std::make_unique<EventWriter>(crew, route, journal, random);
}

}  // namespace jxhist::soak
