#include "server/admin/tables.h"

#include <utility>

#include "values/jxdynam/formats.h"
#include "values/text.h"

namespace keldrin {
namespace {

using jxhist::NamedTable;
using jxhist::VarData;

constexpr bool kCompactForm = false;

VarData ReadValue(jxhist::ByteReader& body) {
  const jxhist::ByteSpan bytes = body.Rest();
  std::uint32_t used = 0;
  try {
    VarData value = VarData::DeserializeFrom(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                             &used, kCompactForm);
    body.Skip(used);
    return value;
  } catch (const jxhist::DeserializationErrorException&) {
    throw Refusal(kMalformed);
  }
}

}  // namespace

NamedTable ReadTable(Request& request, const char* format) {
  const VarData table = ReadValue(request.body());
  request.EndOfBody();
  Require(jxhist::VDTCheckFormat(format, &table), kMalformed);
  return NamedTable(table);
}

std::u16string TextAt(const NamedTable& table, std::uint32_t record, const char* field) {
  const VarData cell = table.GetNamedValue(record, field);
  if (const char16_t* wide = nullptr; cell.GetUnicodeString(&wide)) return wide;
  if (const char* narrow = nullptr; cell.GetAnsiString(&narrow)) return jxhist::FromUtf8(narrow);
  Require(cell.tag() == jxhist::VarTag::kEmpty, kMalformed);
  return {};
}

std::vector<std::u16string> ListedTraces(const NamedTable& table) {
  std::vector<std::u16string> names;
  for (std::uint32_t record = 0; record < table.RowCount(); ++record) {
    std::u16string name = TextAt(table, record, "Traces");
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

NamedTable NewTable(const char* format) {
  NamedTable table{jxhist::AString(format)};
  for (const char* field : jxhist::VDTFormatFields(format)) table.AddColumn(field);
  return table;
}

VarData Number(std::int64_t number) { return VarData::FromDouble(static_cast<double>(number)); }

void WriteTable(Request& request, const NamedTable& table) {
  table.GetTable().SerializeTo(request.reply().buffer(), kCompactForm);
}

}  // namespace keldrin
