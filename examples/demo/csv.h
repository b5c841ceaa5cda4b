#pragma once

#include <filesystem>

#include "plant_data.h"

namespace demo {

// Reads a UTF-8 file that has the header `time,<name>,...` and then rows of a time (see ParseTime)
// and numbers. Fields may be in double quotes, lines may end in CR LF, and blank lines are skipped.
// Throws std::runtime_error, which names the line, if the file is anything else.
PlantData ReadCsv(const std::filesystem::path& path);

}  // namespace demo
