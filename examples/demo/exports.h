#pragma once

#include <filesystem>

#include "plant_data.h"
#include "site.h"

namespace demo {

// Exports the columns' traces to demo.csv and demo.dat, and the alarms and events to alarms.csv,
// all in `folder`, and prints the progress. Throws std::runtime_error if an export fails.
void ShowExports(const Site& site, const PlantData& data, const std::filesystem::path& folder);

}  // namespace demo
