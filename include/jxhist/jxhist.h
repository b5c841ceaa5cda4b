#pragma once

// JXHIST, the client library of the Zelto historical-data system. This header brings in all of it.

#include "jxhist/abs_time.h"
#include "jxhist/astring.h"
#include "jxhist/bstr.h"
#include "jxhist/com_ptr.h"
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
