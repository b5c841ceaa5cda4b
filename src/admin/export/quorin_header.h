#pragma once

#include <string_view>

#include "admin/export/quorin_channel.h"
#include "values/output_file.h"

// The header file of a Quorin export: blocks of lines "key,value". A failed write throws E_FAIL.

namespace jxhist {

void WriteQuorinGlobalHeader(OutputFile& header);

// Two blocks, for the trace's times and for its values.
void WriteQuorinChannelHeaders(OutputFile& header, std::string_view trace_name,
                               const QuorinChannel& channel);

}  // namespace jxhist
