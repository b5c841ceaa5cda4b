#pragma once

#include <string>

#include "admin/export/export_request.h"
#include "jxhist/trace_query.h"

namespace jxhist {

// A "Keldrin4Export" table.
struct TemplateRequest : ExportRequest {
  // Throws as ExportRequest::Read does.
  static TemplateRequest Read(const NamedTable* table);

  QueryOptions options;
  std::string delimiter;
  std::string header_template;
  std::string row_template;
  std::string footer_template;
};

}  // namespace jxhist
