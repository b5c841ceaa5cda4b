#pragma once

#include <source_location>
#include <string>

#include "values/message_buffer.h"

namespace jxhist::fuzz {

// Runs one input. Each fuzz target defines it.
void Fuzz(ByteSpan input);

// Ends the process, which makes the input a finding, unless `condition` holds.
void Check(bool condition, std::source_location where = std::source_location::current());

inline std::string AsText(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace jxhist::fuzz
