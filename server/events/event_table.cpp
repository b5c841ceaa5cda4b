/*
 * Keeps events as rows of one table, where an alarm stays a single row from its setting to its
 * reset and acknowledgement. AddEvent inserts the row, and ResetAlarm and AcknowledgeAlarm later
 * fill in its times, whose NULL marks what has not happened yet. The scans turn rows back into
 * events and pass them to a visitor one by one. Changes that belong together need a Transaction
 * around the calls.
 */
#include "server/events/event_table.h"

#include <algorithm>

#include "values/message_buffer.h"

namespace keldrin {
namespace {

using jxhist::ByteSpan;

// The columns of a scan: its own two, and then the table's.
enum Column {
  // The order must match the SELECT lists of the scans and then CREATE TABLE, since the scans
  // fetch the table's columns with an asterisk.
  kFoundAt,
  kKind,
  kId,
  kMask,
  kTime,
  kResetTime,
  kAckTime,
  kPriority,
  kUser,
  kAckUser,
  kAckComment,
  kProcess,
  kTagName,
  kAreas,
  kDescription,
  kExtraText,
};

// Integers are signed in SQL. With its top bit flipped, every time keeps its place in the order.
constexpr EventTime kTopBit = EventTime{1} << 63;

// As signed numbers, 0 becomes -2^63, 2^63 becomes 0, and the greatest time becomes 2^63 - 1. A
// second flip restores the time, as TimeIn does. Times bound to a query must pass through here
// too, or they compare wrongly with the stored ones.
EventTime Stored(EventTime time) { return time ^ kTopBit; }

EventTime TimeIn(const Rows& rows, Column column) {
  return rows.IsNull(column) ? 0 : rows.Integer<EventTime>(column) ^ kTopBit;
}

template <typename T>
std::optional<T> NullUnless(bool present, T value) {
  return present ? std::optional(value) : std::nullopt;
}

Event EventIn(const Rows& rows) {
  jxhist::ByteReader areas(rows.Blob(kAreas));
  // A client may have sent the event without an id, but its row has one.
  return {.mask = rows.Integer<std::uint32_t>(kMask) | Event::kId,
          .id = rows.Integer<EventId>(kId),
          .time = TimeIn(rows, kTime),
          .reset_time = TimeIn(rows, kResetTime),
          .ack_time = TimeIn(rows, kAckTime),
          .priority = rows.Integer<std::uint32_t>(kPriority),
          .user = rows.Text(kUser),
          .ack_user = rows.Text(kAckUser),
          .ack_comment = rows.Text(kAckComment),
          .process = rows.Text(kProcess),
          .tag_name = rows.Text(kTagName),
          .areas = ReadAreas(areas),
          .description = rows.Text(kDescription),
          .extra_text = rows.Text(kExtraText)};
}

void Scan(Rows rows, const EventVisitor& visit) {
  // A visitor that returns false ends the scan before another row is fetched.
  while (rows.Next() && visit(EventIn(rows), EventKind{rows.Integer<std::uint8_t>(kKind)})) {
  }
}

constexpr int Number(EventKind kind) { return static_cast<int>(kind); }

}  // namespace

void CreateEventTable(Store& store) {
  // AUTOINCREMENT keeps the id of a deleted event from being reused. SQLite uses a partial index
  // only where the query implies its condition, so the scans must repeat is_alarm in each branch
  // that is to use one.
  store.RunScript(R"(
    CREATE TABLE IF NOT EXISTS events (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      mask INTEGER NOT NULL,
      time INTEGER NOT NULL,
      reset_time INTEGER,
      ack_time INTEGER,
      priority INTEGER NOT NULL,
      user TEXT NOT NULL,
      ack_user TEXT NOT NULL,
      ack_comment TEXT NOT NULL,
      process TEXT NOT NULL,
      tag_name TEXT NOT NULL,
      areas BLOB NOT NULL,
      description TEXT NOT NULL,
      extra_text TEXT NOT NULL,
      is_alarm INTEGER NOT NULL,
      socket BLOB,
      channel INTEGER NOT NULL,
      logger INTEGER NOT NULL,
      alarm INTEGER NOT NULL
    );
    CREATE INDEX IF NOT EXISTS events_by_time ON events (time);
    CREATE INDEX IF NOT EXISTS alarms_by_reset_time ON events (reset_time) WHERE is_alarm;
    CREATE INDEX IF NOT EXISTS alarms_by_ack_time ON events (ack_time) WHERE is_alarm;
    CREATE UNIQUE INDEX IF NOT EXISTS alarms_by_origin ON events (socket, logger, alarm, time)
      WHERE socket IS NOT NULL;
  )");
}

void AddEvent(Store& store, const Event& event, const std::optional<AlarmOrigin>& origin) {
  jxhist::MessageBuffer areas;
  jxhist::ByteWriter writer(areas);
  WriteAreas(writer, event.areas);
  const auto [socket, channel, logger, alarm] = origin.value_or(AlarmOrigin());
  // The id is left to SQLite, even if the event carries one. A record with the same socket,
  // logger, alarm and time as a stored one is dropped, so sending it again adds nothing. Without
  // an origin the socket is NULL, which the unique index leaves out, so such records are always
  // added.
  store.Run(
      "INSERT INTO events VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT DO NOTHING",
      event.mask, Stored(event.time),
      NullUnless(event.Has(Event::kResetTime), Stored(event.reset_time)),
      NullUnless(event.Has(Event::kAckTime), Stored(event.ack_time)), event.priority, event.user,
      event.ack_user, event.ack_comment, event.process, event.tag_name, areas.Bytes(),
      event.description, event.extra_text, event.Has(Event::kAlarm),
      NullUnless(origin.has_value(), ByteSpan(socket)), channel, logger, alarm);
}

void ResetAlarm(Store& store, const Event& reset, const AlarmOrigin& origin) {
  // The set time is not compared, so every row of this origin that has no reset yet is closed.
  // Rows already reset keep their first time, and finding no row is no error.
  store.Run(
      "UPDATE events SET mask = mask | ?, reset_time = ? "
      "WHERE socket = ? AND logger = ? AND alarm = ? AND reset_time IS NULL",
      Event::kResetTime | (reset.mask & Event::kUnflaggedReset), Stored(reset.reset_time),
      ByteSpan(origin.socket), origin.logger, origin.alarm);
}

// Nothing is returned if the id is unknown, is no alarm or was acknowledged before, but also if
// the alarm was acknowledged now and asked for no report.
std::optional<AlarmOrigin> AcknowledgeAlarm(Store& store, const Event& acknowledgement) {
  Rows rows = store.Query(
      "UPDATE events SET mask = mask | ?, ack_time = ?, ack_user = ?, ack_comment = ? "
      "WHERE id = ? AND is_alarm AND ack_time IS NULL "
      "RETURNING mask, socket, channel, logger, alarm",
      Event::kAckTime | (acknowledgement.mask & (Event::kAckUser | Event::kAckComment)),
      Stored(acknowledgement.ack_time), acknowledgement.ack_user, acknowledgement.ack_comment,
      acknowledgement.id);
  if (!rows.Next() || (rows.Integer(0) & Event::kReportAck) == 0) return std::nullopt;

  AlarmOrigin origin{.channel = rows.Integer<std::uint32_t>(2),
                     .logger = rows.Integer<std::uint32_t>(3),
                     .alarm = rows.Integer<std::uint32_t>(4)};
  // The copy below needs exactly as many bytes as the identity has, and a row stored without an
  // origin has a NULL socket.
  const ByteSpan socket = rows.Blob(1);
  if (socket.size() != origin.socket.size()) return std::nullopt;  // a copy has no logger
  std::ranges::copy(socket, origin.socket.begin());
  return origin;
}

void DeleteEvent(Store& store, EventId id) { store.Run("DELETE FROM events WHERE id = ?", id); }

// SQLite merges the three walks along their indexes, so the result is never held as a whole.
void ScanHistory(Store& store, EventTime first, EventTime last, const EventVisitor& visit) {
  // Both bounds are included. An alarm set at 100, reset at 200 and acknowledged at 300 appears
  // twice for 150 to 300, as kReset and as kAcknowledged, each time with all its fields. At equal
  // times and ids, the order of the kinds puts a setting before its reset.
  Scan(store.Query(R"(
         SELECT time AS found_at, iif(is_alarm, ?4, ?3) AS kind, * FROM events
           WHERE time BETWEEN ?1 AND ?2
         UNION ALL
         SELECT reset_time, ?5, * FROM events WHERE is_alarm AND reset_time BETWEEN ?1 AND ?2
         UNION ALL
         SELECT ack_time, ?6, * FROM events WHERE is_alarm AND ack_time BETWEEN ?1 AND ?2
         ORDER BY found_at, id, kind
       )",
                   Stored(first), Stored(last), Number(EventKind::kEvent), Number(EventKind::kSet),
                   Number(EventKind::kReset), Number(EventKind::kAcknowledged)),
       visit);
}

// In these two, +time keeps SQLite from walking the whole history by its index on time.

void ScanAlarmsSetAt(Store& store, EventTime time, const EventVisitor& visit) {
  // An alarm set at 100 and reset at 200 is found for 100 to 199, but no longer for 200. Whether
  // it was acknowledged plays no part.
  Scan(store.Query(R"(
         SELECT time, ?2, * FROM events
           WHERE +time <= ?1 AND (is_alarm AND reset_time IS NULL OR is_alarm AND reset_time > ?1)
           ORDER BY +time, id
       )",
                   Stored(time), Number(EventKind::kSet)),
       visit);
}

// An alarm stays open until it is both reset and acknowledged. Each side of the OR can use its own
// partial index, and an alarm that meets both is still visited once.
void ScanOpenAlarms(Store& store, const EventVisitor& visit) {
  Scan(store.Query(R"(
         SELECT time, ?, * FROM events
           WHERE is_alarm AND reset_time IS NULL OR is_alarm AND ack_time IS NULL
           ORDER BY +time, id
       )",
                   Number(EventKind::kSet)),
       visit);
}

}  // namespace keldrin
