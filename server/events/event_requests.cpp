#include "server/events/event_requests.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "server/events/event_clients.h"
#include "server/events/event_table.h"
#include "server/events/flush.h"
#include "server/events/query_thread.h"

namespace keldrin {
namespace {

// A text comes without a time or a sender. Its database is named after the process that logs to it.
Event EventOfText(const std::u16string& text, const Database& database) {
  return {.mask = Event::kEventTime | Event::kProcess | Event::kDescription,
          .time = jxhist::CurrentFileTime(),
          .process = database.name(),
          .description = text};
}

// No record is refused for what it says: the client would send it again for ever, and nothing that
// is queued behind it would arrive. Returns the acknowledged alarms whose loggers are to be told.
std::vector<AlarmOrigin> StoreLogged(Store& store, const Flush& flush) {
  std::vector<AlarmOrigin> to_report;
  flush.ForEachLogged([&](const Flush::Logged& logged) {
    const auto& [event, origin] = logged;
    if (event.Has(Event::kAlarm) && event.Has(Event::kId)) {
      if (const auto alarm = AcknowledgeAlarm(store, event)) to_report.push_back(*alarm);
    } else if (origin && event.Has(Event::kResetTime) && !event.Has(Event::kSetTime)) {
      ResetAlarm(store, event, *origin);
    } else {
      AddEvent(store, event, origin);
    }
  });
  return to_report;
}

void CommitChanges(const Flush& flush, Database& database, Connection& connection) {
  Transaction transaction(database);
  auto& clients = transaction.state<EventClients>();
  clients.Add(connection);

  Store& store = transaction.store();
  const std::vector<AlarmOrigin> to_report = StoreLogged(store, flush);
  for (const std::u16string& text : flush.texts) AddEvent(store, EventOfText(text, database));
  for (const Event& event : flush.written) AddEvent(store, event);
  for (const EventId id : flush.deleted) DeleteEvent(store, id);
  transaction.Commit();

  for (const AlarmOrigin& alarm : to_report) clients.ReportAcknowledgement(alarm);
}

}  // namespace

// Request: u32 database handle | flush. Reply: empty; the answers to the entries follow it.
void HandleFlushEvents(Request& request) {
  const auto database = request.ReadDatabase();
  Flush flush = Flush::Read(request);

  Connection& connection = request.connection();
  auto& query_thread = connection.state<QueryThread>();
  QueryThread::Job job{database, std::move(flush.queries)};
  const bool has_queries = !job.queries.empty();

  if (has_queries) query_thread.Start(connection);
  CommitChanges(flush, *database, connection);
  if (has_queries) query_thread.TakeSnapshot(job);

  request.SendReply();
  for (const auto& confirmation : flush.confirmations) connection.Send(confirmation);
  if (has_queries) query_thread.Add(std::move(job));
}

}  // namespace keldrin
