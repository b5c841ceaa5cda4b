#pragma once

#include "site.h"

namespace demo {

// Logs an event, takes an alarm from set over acknowledged to reset, queries them back and prints
// them. Throws std::runtime_error if what comes back differs from what went in.
void ShowEvents(const Site& site);

}  // namespace demo
