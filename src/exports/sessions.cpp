/*
 * Creates session objects with a non-throwing new. Both functions return true in every case, so a
 * failed allocation shows only as a null pointer.
 */
#include <new>

#include "jxhist/session.h"
#include "sessions/session.h"

namespace jxhist {

bool NewZeltoODBCHistoricalSession(IZeltoODBCHistoricalSession** session) {
  if (session != nullptr) *session = new (std::nothrow) ZeltoODBCHistoricalSession;
  return true;
}

bool NewZeltoDirectSession(IZeltoDirectSession** session) {
  if (session != nullptr) *session = new (std::nothrow) ZeltoDirectSession;
  return true;
}

}  // namespace jxhist
