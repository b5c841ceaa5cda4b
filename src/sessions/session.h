#pragma once

#include "jxhist/implements.h"
#include "jxhist/session.h"
#include "sessions/odbc_event.h"
#include "sessions/odbc_hist.h"
#include "values/create_object.h"
#include "values/text.h"

namespace jxhist {

// A session has no state. The two kinds differ in the interfaces that they hand out, and in whether
// their trace side may write.
template <typename Interface, typename Historical, typename Events, bool kReadOnly>
class Session final : public Implements<Interface> {
 public:
  HRESULT NotImplemented3(const void* /*first*/, const void* /*second*/) override {
    return E_NOTIMPL;
  }

  HRESULT NotImplemented4() override { return E_NOTIMPL; }

  HRESULT OpenHistorical(const char16_t* server, const char16_t* database,
                         Historical** historical) override {
    return CreateObject<OdbcHist>(historical, View(server), View(database), kReadOnly);
  }

  HRESULT OpenEvents(const char16_t* server, const char16_t* database, Events** events) override {
    return CreateObject<OdbcEvent>(events, server, database);
  }
};

using ZeltoODBCHistoricalSession = Session<IZeltoODBCHistoricalSession, IZeltoODBCHistorical,
                                           IZeltoODBCEvents, /*kReadOnly=*/true>;
using ZeltoDirectSession =
    Session<IZeltoDirectSession, IZeltoDirectHistorical, IZeltoDirectEvents, /*kReadOnly=*/false>;

}  // namespace jxhist
