#include "admin/export/template_request.h"

#include <cmath>
#include <cstdint>

#include "platform/saturate.h"

namespace jxhist {
namespace {

QueryOptions readInterpolation(const TableFields& fields) {
  const auto kind = SaturateCast<std::int64_t>(fields.Number("InterpType"));
  const auto mode = static_cast<Interpolation>(static_cast<std::uint8_t>(kind));
  if (mode == Interpolation::kRaw) return {};
  return {.interval = std::abs(fields.Number("TimeInterval")), .mode = mode};
}

}  // namespace

// Between two stored points only the natural kind looks at a point's flag and only the step kind
// keeps the earlier value: every other kind draws the line, and booleans step, as with kLinear.
QueryOptions TemplateRequest::TraceQueryOptions() const {
  QueryOptions query = options;
  if (query.mode > Interpolation::kLinear) query.mode = Interpolation::kLinear;
  return query;
}

TemplateRequest TemplateRequest::Read(const NamedTable* table) {
  TemplateRequest request;
  static_cast<ExportRequest&>(request) = ExportRequest::Read(table, "Keldrin4Export");
  const TableFields fields(*table);
  request.options = readInterpolation(fields);
  request.delimiter = NarrowTextField(fields, "Delimiter");
  request.header_template = NarrowTextField(fields, "KeldrinHeaderFormat");
  request.row_template = NarrowTextField(fields, "KeldrinRowFormat");
  request.footer_template = NarrowTextField(fields, "KeldrinFooterFormat");
  return request;
}

}  // namespace jxhist
