#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

// The trace's newest value, which the server keeps beside the pages.
struct NewestValue {
  enum class Kind : std::uint8_t { kNumber = 3, kBool = 4, kNone = 5 };

  Kind kind = Kind::kNone;  // Any other is a value that comes without its data.
  std::uint8_t flags = 0;
  std::uint64_t time = 0;
  double number = 0;  // 0 or 1 for a boolean
};

// What has changed in a trace.
struct MetablockUpdate {
  std::vector<MetablockEntry> records;
  // The used bytes of the current page, or none if they are unchanged. They lie in the message.
  ByteSpan contents;
  NewestValue newest;
};

// Each of these gives nothing if the body is damaged.
std::optional<std::vector<MetablockEntry>> ReadMetablockList(ByteReader& body);
std::optional<MetablockUpdate> ReadMetablockUpdate(ByteReader& body);

}  // namespace jxhist
