/*
 * Reads and checks the fields that the trace exports share, throwing at the first unfit one, so a
 * caller gets a complete request or none. Times stay split into whole seconds and a fraction until
 * ToQueryRange makes trace times of them.
 */
#include "admin/export/export_request.h"

#include <cmath>
#include <cstdint>

#include "platform/saturate.h"
#include "values/exception.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

SecondsFraction TimeFields(const TableFields& fields, const char* seconds_field,
                           const char* fraction_field) {
  const double seconds = fields.Number(seconds_field);
  const double whole = std::floor(seconds);
  // A fraction that is added to the seconds first would lose its last digits.
  SecondsFraction time{whole, fields.Number(fraction_field) + (seconds - whole)};
  NormalizeSecondsFraction(time);
  return time;
}

std::uint64_t ToTraceTime(const SecondsFraction& time) {
  return time.IsNoTime() ? 0 : SecondsFractionToFileTime(time);
}

}  // namespace

QueryRange ExportRange::ToQueryRange() const { return {ToTraceTime(start), ToTraceTime(end)}; }

ExportRequest ExportRequest::Read(const NamedTable* table, const char* type_name) {
  ExportRequest request;
  request.place = std::string(type_name) + "::prepareExport";
  const auto require = [&request](bool condition) {
    if (!condition) throw Exception(request.place.c_str(), E_INVALIDARG);
  };
  // This refuses a null table too, before it is dereferenced.
  require(HasFormat(table, type_name));

  const TableFields fields(*table);
  // A negative count saturates to 0, which the next check refuses.
  const auto count = SaturateCast<std::uint32_t>(fields.Number("NumTraces"));
  require(count >= 1);
  for (std::uint32_t record = 0; record < count; ++record) {
    // Text would read a missing cell as an empty name. This check refuses it instead, and so ends
    // the loop early when the count exceeds the names given.
    require(fields.Value("Traces", record).tag() == VarTag::kUnicodeString);
    request.traces.emplace_back(fields.Text("Traces", record));
  }
  request.destination = NarrowTextField(fields, "Destination");
  request.range = {TimeFields(fields, "T0Seconds", "T0Fraction"),
                   TimeFields(fields, "T1Seconds", "T1Fraction")};
  return request;
}

std::string NarrowTextField(const TableFields& fields, const char* field) {
  return vq::rpx::osdep::WideToAnsi(fields.Text(field));
}

}  // namespace jxhist
