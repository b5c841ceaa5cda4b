#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jxhist/named_table.h"
#include "server/request.h"

// The tables that administration requests and their replies carry. docs/tables.md has the fields.
namespace keldrin {

// Reads the rest of the body, and refuses it unless it is one table of that format.
jxhist::NamedTable ReadTable(Request& request, const char* format);

// Empty if the cell is. Refuses a value that is no text.
std::u16string TextAt(const jxhist::NamedTable& table, std::uint32_t record, const char* field);
// The names in the field "Traces", without its empty cells.
std::vector<std::u16string> ListedTraces(const jxhist::NamedTable& table);

// A table with all the fields of the format, and no records.
jxhist::NamedTable NewTable(const char* format);
jxhist::VarData Number(std::int64_t number);
void WriteTable(Request& request, const jxhist::NamedTable& table);

}  // namespace keldrin
