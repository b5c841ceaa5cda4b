#include "connection/trace_info_codec.h"

#include <string>

#include "jxhist/bstr.h"
#include "values/byte_writer.h"
#include "values/packed_string.h"

namespace jxhist {
namespace {

bool Has(const TraceInfo& info, std::uint32_t bit) { return (info.mask & bit) != 0; }

}  // namespace

// u32 mask, then each of these whose bit is set:
//   f64 quantum | u64 headerAttr | packed name | u8 timeType
void WriteAttributeBlock(MessageBuffer& buffer, const TraceInfo& info, std::u16string_view name) {
  ByteWriter writer(buffer);
  writer.Write(info.mask);
  if (Has(info, TraceInfo::kQuantum)) writer.Write(info.quantum);
  if (Has(info, TraceInfo::kHeaderAttr)) writer.Write(info.headerAttr);
  if (Has(info, TraceInfo::kName)) PackedString(name).AppendTo(buffer);
  if (Has(info, TraceInfo::kTimeType)) writer.Write(info.timeType);
}

// u32 mask, then each of these whose bit is set, which is not the order of the bits:
//   u32 serverAttr10 | u64 serverAttr20 | u64 serverAttr40 | f64 quantum | u64 headerAttr |
//   u32 serverAttr80 | packed name | u8 timeType
HRESULT ReadInfoReply(ByteReader& reply, TraceInfo& info) {
  TraceInfo read = info;
  std::u16string name;
  read.mask = reply.Read<std::uint32_t>();
  if (Has(read, TraceInfo::kServerAttr10)) read.serverAttr10 = reply.Read<std::uint32_t>();
  if (Has(read, TraceInfo::kServerAttr20)) read.serverAttr20 = reply.Read<std::uint64_t>();
  if (Has(read, TraceInfo::kServerAttr40)) read.serverAttr40 = reply.Read<std::uint64_t>();
  if (Has(read, TraceInfo::kQuantum)) read.quantum = reply.Read<double>();
  if (Has(read, TraceInfo::kHeaderAttr)) read.headerAttr = reply.Read<std::uint64_t>();
  if (Has(read, TraceInfo::kServerAttr80)) read.serverAttr80 = reply.Read<std::uint32_t>();
  if (Has(read, TraceInfo::kName)) name = PackedString::Read(reply).ToWide();
  if (Has(read, TraceInfo::kTimeType)) read.timeType = reply.Read<std::uint8_t>();
  if (!reply.ok()) return ZELTO_E_BAD_REPLY;

  if (Has(read, TraceInfo::kName)) {
    read.name = name.empty() ? nullptr : SysAllocString(name.c_str());
    if (read.name == nullptr && !name.empty()) return E_OUTOFMEMORY;
  }
  info = read;
  return S_OK;
}

void MergeTraceInfo(TraceInfo& info, const TraceInfo& newer) {
  info.mask |= newer.mask;
  if (Has(newer, TraceInfo::kQuantum)) info.quantum = newer.quantum;
  if (Has(newer, TraceInfo::kHeaderAttr)) info.headerAttr = newer.headerAttr;
  if (Has(newer, TraceInfo::kTimeType)) info.timeType = newer.timeType;
}

}  // namespace jxhist
