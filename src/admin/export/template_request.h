#pragma once

#include <string>

#include "admin/export/export_request.h"
#include "jxhist/trace_query.h"

namespace jxhist {

// A "Keldrin4Export" table.
struct TemplateRequest : ExportRequest {
  // Throws as ExportRequest::Read does.
  static TemplateRequest Read(const NamedTable* table);

  // The options of the traces' queries, in which a kind that has no name becomes kLinear.
  QueryOptions TraceQueryOptions() const;

  // As "InterpType" and "TimeInterval" ask, with any kind that has 8 bits.
  QueryOptions options;
  std::string delimiter;
  std::string header_template;
  std::string row_template;
  std::string footer_template;
};

}  // namespace jxhist
