#pragma once

#include <string>

#include "jxhist/implements.h"
#include "jxhist/session.h"

namespace jxhist {

// The event side of a session's database. It holds only the names. Create it with CreateObject.
class OdbcEvent final : public Implements<IZeltoDirectEvents, IZeltoODBCEvents> {
 public:
  HRESULT Initialize(const char16_t* server, const char16_t* database);

  HRESULT OpenEvents(const char16_t* name, IZeltoEventsReceiver* receiver,
                     IZeltoEvents** events) override;
  HRESULT OpenEventLogger(const char16_t* name, IZeltoEventLoggerCallback* callback,
                          IZeltoEventLogger** logger) override;

 private:
  std::u16string server_;
  std::u16string database_;
};

}  // namespace jxhist
