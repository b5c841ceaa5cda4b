#pragma once

// JXHIST, the client library of the Zelto historical-data system. This header brings in all of it,
// and docs/guide.md shows how the pieces work together.
//
// Between ZeltoTraceStartup and ZeltoTraceCleanup, an application creates objects with the New...
// factories and holds them in ComPtr. Its own receivers derive from Implements.
//
// An interface method that runs out of memory returns E_OUTOFMEMORY, and can be called again. An
// exception that leaves a receiver is caught, and the library carries on.
//
// A server is written `host` or `host:port`. The default port is 7461, and `.` is this computer.
//
// A time stamp is a count of 100 ns since 1601-01-01 00:00 UTC, which is 11,644,473,600 s before
// the epoch of std::chrono::system_clock.

#include "jxhist/abs_time.h"
#include "jxhist/astring.h"
#include "jxhist/browser.h"
#include "jxhist/bstr.h"
#include "jxhist/com_ptr.h"
#include "jxhist/component.h"
#include "jxhist/connect_event.h"
#include "jxhist/event_logger.h"
#include "jxhist/event_record.h"
#include "jxhist/events.h"
#include "jxhist/implements.h"
#include "jxhist/keldrin_edit.h"
#include "jxhist/library.h"
#include "jxhist/named_table.h"
#include "jxhist/result.h"
#include "jxhist/session.h"
#include "jxhist/trace.h"
#include "jxhist/trace_info.h"
#include "jxhist/trace_logger.h"
#include "jxhist/trace_query.h"
#include "jxhist/unknown.h"
#include "jxhist/var_data.h"
