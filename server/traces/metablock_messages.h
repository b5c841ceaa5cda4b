#pragma once

#include <cstdint>
#include <optional>

#include "server/traces/page_store.h"
#include "values/byte_writer.h"

// How readers are told which pages a trace has.
namespace keldrin {

// How far a reader has followed a trace. All zero while it knows no page.
struct ReaderPosition {
  PageKey last_page;
  std::uint16_t used_length = 0;  // of its copy of that page; 0 if it has none
};

// Writes all MetaBlocks with all their pages, in the order of their start times.
void WriteMetablockList(jxhist::ByteWriter writer, const PageStore& pages);

// Writes what a reader at `from` lacks, and returns where that takes it. Writes and returns nothing
// if no update leads on from there, so that the reader has to ask for the list.
std::optional<ReaderPosition> WriteMetablockUpdate(jxhist::ByteWriter writer,
                                                   const PageStore& pages, ReaderPosition from);

}  // namespace keldrin
