/*
 * Remembers the names of a server and a database and hands them to the event readers and loggers
 * that it creates. Initialize comes first, and makes no connection.
 */
#include "sessions/odbc_event.h"

#include "events/event_logger.h"
#include "events/events_dbase.h"
#include "values/create_object.h"

namespace jxhist {

HRESULT OdbcEvent::Initialize(const char16_t* server, const char16_t* database) {
  // Null has to be refused before the assignments, which would read through it. Empty names pass.
  if (server == nullptr || database == nullptr) return E_INVALIDARG;
  server_ = server;
  database_ = database;
  return S_OK;
}

HRESULT OdbcEvent::OpenEvents(const char16_t* name, IZeltoEventsReceiver* receiver,
                              IZeltoEvents** events) {
  return CreateObject<EventsDBase>(events, name, receiver, server_, database_);
}

HRESULT OdbcEvent::OpenEventLogger(const char16_t* name, IZeltoEventLoggerCallback* callback,
                                   IZeltoEventLogger** logger) {
  return CreateObject<EventLogger>(logger, name, callback, server_, database_);
}

}  // namespace jxhist
