#pragma once

#include <cstdint>

#include "jxhist/result.h"

namespace jxhist {

class TracePages;

// The searches of IZeltoTrace::GetValue. Each looks from `*time` for the nearest event of the kinds
// in `*flags` (see Search; the direction bits are ignored), and replaces the two with the event's
// time and kind. ZELTO_E_READ_FAILED if there is none, ZELTO_E_DISCONNECTED if the connection was
// lost before that was known. A failure leaves `*time` as it was.

// Searches backward. A failure leaves `*flags` as they were.
HRESULT ReadValueAt(TracePages& pages, std::int64_t* time, std::uint32_t* flags, double level);

// Searches forward. A failure clears `*flags`, unless nothing could be read at all.
HRESULT SearchValue(TracePages& pages, std::int64_t* time, std::uint32_t* flags, double level);

}  // namespace jxhist
