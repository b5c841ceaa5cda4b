#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "harness/recording_receiver.h"
#include "jxhist/event_logger.h"
#include "jxhist/events.h"
#include "values/text.h"

// The application's side of event loggers and events objects. Create them with MakeCom; any thread
// may call them.
namespace jxhist::test {

// A copy of a record that a receiver was given.
struct ReceivedEvent {
  static ReceivedEvent Of(const EventRecord& record, EventKind kind) {
    const auto copy = [](const char16_t* text) { return std::u16string(View(text)); };
    std::vector<std::u16string> areas;
    for (const char16_t* area : std::span(record.areas, record.areaCount)) {
      areas.push_back(copy(area));
    }
    return {kind,
            record.mask,
            record.eventId,
            record.time,
            record.resetTime,
            record.ackTime,
            record.priority,
            copy(record.user),
            copy(record.ackUser),
            copy(record.ackComment),
            copy(record.process),
            copy(record.tagName),
            std::move(areas),
            copy(record.description),
            copy(record.extraText)};
  }

  bool operator==(const ReceivedEvent&) const = default;

  EventKind kind = EventKind::kEvent;
  std::uint32_t mask = 0;
  std::uint64_t id = 0;
  std::uint64_t time = 0;
  std::uint64_t reset_time = 0;
  std::uint64_t ack_time = 0;
  std::uint32_t priority = 0;
  std::u16string user;
  std::u16string ack_user;
  std::u16string ack_comment;
  std::u16string process;
  std::u16string tag_name;
  std::vector<std::u16string> areas;
  std::u16string description;
  std::u16string extra_text;
};

using ReceivedEvents = std::vector<ReceivedEvent>;

class EventLoggerCallback : public RecordingReceiver<IZeltoEventLoggerCallback> {
 public:
  // Runs inside every OnServerValue, before the value is recorded. Set it before one can come.
  std::function<void()> on_value;

  std::vector<std::uint32_t> values() const {
    const ScopedLock lock(lock_);
    return values_;
  }

  void OnServerValue(std::uint32_t value) override {
    if (on_value) on_value();
    const ScopedLock lock(lock_);
    values_.push_back(value);
  }

 private:
  mutable CriticalSection lock_;
  std::vector<std::uint32_t> values_ GUARDED_BY(lock_);
};

class EventsReceiver : public RecordingReceiver<IZeltoEventsReceiver> {
 public:
  // One call of OnData.
  struct Answer {
    std::uint32_t tag = 0;
    EventsAnswer code{};
    ReceivedEvents records;
  };

  // Runs inside every OnData, before the answer is recorded. Set it before one can come.
  std::function<void(std::span<const EventRecord>)> on_data;

  std::vector<Answer> Answers(std::uint32_t tag) const {
    const ScopedLock lock(lock_);
    std::vector<Answer> answers;
    for (const Answer& answer : answers_) {
      if (answer.tag == tag) answers.push_back(answer);
    }
    return answers;
  }

  // The records of all answers with that tag.
  ReceivedEvents Records(std::uint32_t tag) const {
    ReceivedEvents records;
    for (const Answer& answer : Answers(tag)) {
      records.insert(records.end(), answer.records.begin(), answer.records.end());
    }
    return records;
  }

  [[nodiscard]] bool WaitFor(std::uint32_t tag, EventsAnswer code) const {
    const auto is_awaited = [&](const Answer& answer) {
      return answer.tag == tag && answer.code == code;
    };
    return WaitUntil([&] {
      const ScopedLock lock(lock_);
      return std::ranges::any_of(answers_, is_awaited);
    });
  }

  void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count, const EventRecord* records,
              const EventKind* kinds) override {
    if (on_data) on_data({records, count});
    Answer answer{seq, code, {}};
    for (std::uint32_t index = 0; index < count; ++index) {
      answer.records.push_back(ReceivedEvent::Of(records[index], kinds[index]));
    }
    const ScopedLock lock(lock_);
    answers_.push_back(std::move(answer));
  }

 private:
  mutable CriticalSection lock_;
  std::vector<Answer> answers_ GUARDED_BY(lock_);
};

}  // namespace jxhist::test
