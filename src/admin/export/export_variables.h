#pragma once

#include <cstdint>
#include <optional>

#include "admin/editor/editor.h"
#include "admin/editor/session_trace.h"
#include "admin/export/template_request.h"
#include "admin/export/variable_map.h"
#include "jxhist/session.h"

namespace jxhist {

// What a template export knows before it writes.
struct ExportPlan {
  // Those that the header, the rows and the footer all see.
  VariableMap variables;
  // Narrowed to the stored data, if the server tells where that lies.
  ExportRange range;
  // An estimate: the points of the first trace, or the steps of the grid.
  std::int32_t rows = 1;
  // The trace whose points were counted. While it is open, the pages fetched for that stay cached.
  std::optional<SessionTrace> counted;
};

ExportPlan initExportVariables(Editor& editor, const TemplateRequest& request,
                               IZeltoODBCHistorical& database);

}  // namespace jxhist
