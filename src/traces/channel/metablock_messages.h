#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "traces/page/page_format.h"
#include "values/byte_reader.h"

namespace jxhist {

struct PageEntry {
  std::uint32_t index = 0;
  std::uint64_t startTime = 0;
  std::uint64_t endTime = 0;
};

// A run of consecutive pages in which time never goes back.
struct MetablockEntry {
  std::uint32_t metakey = 0;
  std::uint32_t firstPageIndex = 0;
  std::uint64_t startTime = 0;
  std::uint64_t endTime = 0;
  // The MetaBlock is the one being written.
  bool current = false;
  // Consecutive, up to the last page. An update leaves out those that the client knows.
  std::vector<PageEntry> pages;
};

// What has changed in a trace.
struct MetablockUpdate {
  std::vector<MetablockEntry> records;
  // The used bytes of the current page, or none if they are unchanged. They lie in the message.
  ByteSpan contents;
  LastValue newest;
};

// Each of these gives nothing if the body is damaged.
std::optional<std::vector<MetablockEntry>> ReadMetablockList(ByteReader& body);
std::optional<MetablockUpdate> ReadMetablockUpdate(ByteReader& body);

}  // namespace jxhist
