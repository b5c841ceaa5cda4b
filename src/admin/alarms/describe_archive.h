#pragma once

#include <string>

#include "admin/alarms/alarm_selection.h"

namespace jxhist {

struct DatabaseAddress {
  std::u16string server;
  std::u16string database;
};

// The sentence with which both databases record an archive of alarms.
std::u16string DescribeArchive(const DatabaseAddress& source, const DatabaseAddress& destination,
                               const AlarmSelection& selection, bool destructive);

}  // namespace jxhist
