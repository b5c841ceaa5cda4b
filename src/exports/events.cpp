/*
 * Creates EventLogger and EventsDBase objects through CreateObject. The shorter events function
 * forwards to the Ex one, so both take the same path.
 */
#include "jxhist/events.h"

#include "events/event_logger.h"
#include "events/events_dbase.h"
#include "jxhist/event_logger.h"
#include "values/create_object.h"
#include "values/text.h"

namespace jxhist {

HRESULT NewZeltoEventLogger(std::uint32_t /*reserved*/, const char16_t* name,
                            IZeltoEventLoggerCallback* callback, IZeltoEventLogger** logger) {
  return CreateObject<EventLogger>(logger, name, callback, /*server=*/u"", /*database=*/u"");
}

HRESULT NewZeltoEvents(std::uint32_t reserved, const char16_t* name, IZeltoEventsReceiver* receiver,
                       IZeltoEvents** events) {
  // Null server and database reach View in the Ex function, just as a caller's own nulls would.
  return NewZeltoEventsEx(reserved, name, receiver, events, nullptr, nullptr);
}

// The first parameter is ignored, so its value does not change the result.
HRESULT NewZeltoEventsEx(std::uint32_t /*reserved*/, const char16_t* name,
                         IZeltoEventsReceiver* receiver, IZeltoEvents** events,
                         const char16_t* server, const char16_t* database) {
  return CreateObject<EventsDBase>(events, name, receiver, View(server), View(database));
}

}  // namespace jxhist
