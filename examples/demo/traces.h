#pragma once

#include "plant_data.h"
#include "site.h"

namespace demo {

// Logs each column as a trace, after whatever the trace already holds, reads it back and prints a
// summary. Throws std::runtime_error if what comes back differs from what went in.
void ShowTraces(const Site& site, const PlantData& data);

}  // namespace demo
