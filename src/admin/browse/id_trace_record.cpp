#include "admin/browse/id_trace_record.h"

#include <optional>
#include <utility>

#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "VQComponents/vqcom/include/vqcom/vqcomptr.h"
#include "values/sequential_stream.h"

// A value of an ID trace is the image of a flex integer, which says what happens to the ID at the
// value's time. Its attributes:
//
//   "Log ID"    an array of two 32-bit integers: the low word, then the high word
//   "Batch ID"  a text, which may be missing
//   "Traces"    an array of texts, which may be missing

namespace jxhist {
namespace {

constexpr char kLogIdAttribute[] = "Log ID";
constexpr char kBatchIdAttribute[] = "Batch ID";
constexpr char kTracesAttribute[] = "Traces";

constexpr std::int32_t kIdEnds = 0;
constexpr std::int32_t kIdStarts = 1;

// The 32 bits of a signed or an unsigned integer.
bool ReadWord(IFlexData& element, std::uint32_t& word) {
  if (element.GetType() == FlexType::kU32) return Succeeded(element.GetU32(&word));
  std::int32_t number = 0;
  const HRESULT result = element.GetI32(&number);
  word = static_cast<std::uint32_t>(number);
  return Succeeded(result);
}

std::optional<std::uint64_t> ReadLogId(const IFlexDataPtr& value) {
  if (!value.HasAttribute(kLogIdAttribute)) return std::nullopt;
  const IFlexDataPtr words = value.GetAttribute(kLogIdAttribute);
  if (words->GetType() != FlexType::kArray || words->GetElementCount() != 2) return std::nullopt;

  ComPtr<IFlexDataItr> element;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (Failed(words->CreateElementIterator(element.Put())) || !ReadWord(*element, low) ||
      Failed(element->Skip(1)) || !ReadWord(*element, high)) {
    return std::nullopt;
  }
  return std::uint64_t{high} << 32 | low;
}

void Update(IDTraceRecord& record, const IFlexDataPtr& value, std::uint64_t time) {
  if (record.batch_id.empty() && value.HasAttribute(kBatchIdAttribute)) {
    record.batch_id = value.GetAttribute(kBatchIdAttribute).GetWString();
  }
  if (!std::exchange(record.trace_names_read, true) && value.HasAttribute(kTracesAttribute)) {
    value.GetAttribute(kTracesAttribute).GetWStringVector(record.trace_names);
  }
  const std::int32_t event = value.GetI32();
  if (event == kIdStarts) record.start = FileTimeToSecondsFraction(time);
  if (event == kIdEnds) record.end = FileTimeToSecondsFraction(time);
}

}  // namespace

void ReadIDTraces(const VarData& value, std::uint64_t time, IDTraceMap& ids) {
  const void* data = nullptr;
  std::uint32_t size = 0;
  if (!value.GetRaw(&data, &size) || size == 0) return;

  SequentialStream image(MessageBuffer(ByteSpan(static_cast<const std::uint8_t*>(data), size)));
  const IFlexDataPtr flex(MakeCom<CRvFlex>());
  flex.Read(&image);
  if (const auto id = ReadLogId(flex)) Update(ids[*id], flex, time);
}

}  // namespace jxhist
