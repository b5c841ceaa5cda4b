#pragma once

#include <jxhist/jxhist.h>

#include <string>

#include "plant_data.h"
#include "site.h"

namespace demo {

// Logs numbers to a trace. Construction creates the database and the trace if they are missing, and
// destruction returns when the server has stored every number.
class TraceWriter {
 public:
  TraceWriter(const Site& site, const std::string& name);

  void Log(const Reading& reading);

 private:
  jxhist::ComPtr<jxhist::IZeltoTraceLogger> logger_;
};

}  // namespace demo
