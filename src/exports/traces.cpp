/*
 * Creates ZeltoTrace objects through CreateObject. The shorter function forwards to the Ex one
 * with null server and database names.
 */
#include "jxhist/trace.h"
#include "traces/reading/zelto_trace.h"
#include "values/create_object.h"
#include "values/text.h"

namespace jxhist {

HRESULT NewZeltoTrace(std::uint32_t reserved, const char16_t* name, IZeltoTraceReceiver* receiver,
                      IZeltoTrace** trace) {
  return NewZeltoTraceEx(reserved, name, receiver, trace, nullptr, nullptr);
}

HRESULT NewZeltoTraceEx(std::uint32_t /*reserved*/, const char16_t* name,
                        IZeltoTraceReceiver* receiver, IZeltoTrace** trace, const char16_t* server,
                        const char16_t* database) {
  // Both entry points end here, so read_only is false for every trace made through them.
  return CreateObject<ZeltoTrace>(trace, name, receiver, View(server), View(database),
                                  /*read_only=*/false);
}

}  // namespace jxhist
