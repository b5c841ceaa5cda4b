#pragma once

#include <string_view>

#include "jxhist/result.h"
#include "jxhist/trace_info.h"
#include "values/byte_reader.h"
#include "values/message_buffer.h"

namespace jxhist {

// Appends the attributes in the form that requests carry. If the mask has kName, the name that
// travels is `name`; `info.name` is never read.
void WriteAttributeBlock(MessageBuffer& buffer, const TraceInfo& info, std::u16string_view name);

// Reads the body of the reply to GetInfo. The reply's mask replaces that of `info`, and the fields
// that it lacks keep their values. A name is a new BSTR that the caller frees, or null if it is
// empty. A failure, ZELTO_E_BAD_REPLY or E_OUTOFMEMORY, leaves `info` as it was.
HRESULT ReadInfoReply(ByteReader& reply, TraceInfo& info);

// Adds the mask of `newer` to `info`, and takes over those of quantum, headerAttr and timeType that
// `newer` has. No bit is ever cleared, and the name is not copied.
void MergeTraceInfo(TraceInfo& info, const TraceInfo& newer);

}  // namespace jxhist
