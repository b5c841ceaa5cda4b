/*
 * Turns a CSV file into one column of readings per name. ReadCsv skips blank lines, takes the
 * first other line as the header, and lets each later line add one reading to every column, in
 * file order. The helpers throw without saying where, and ReadCsv adds the path and line number.
 * Lines are split one by one, so a quoted field cannot run over a line break.
 */
#include "csv.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include "site.h"

namespace demo {
namespace {

using Fields = std::vector<std::string>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Counting \r as space lets files with CRLF line ends through.
std::string Trim(const std::string& text) {
  constexpr const char* kSpace = " \t\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
}

Fields Split(std::string_view line) {
  Fields fields(1);
  bool quoted = false;
  char previous = 0;
  for (const char c : line) {
    if (c == '"') {
      // In "a""b" the second quote closes the field and the third opens it again right after a
      // quote, so one quote is added and the field reads a"b.
      quoted = !quoted;
      // Inside quotes, two of them stand for one.
      if (quoted && previous == '"') fields.back() += c;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
    previous = c;
  }
  if (quoted) throw std::runtime_error("a quote is not closed");
  // The quotes are gone by now, so spaces at the ends of a quoted field are trimmed too.
  std::ranges::transform(fields, fields.begin(), Trim);
  return fields;
}

// Trace names ignore case.
bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsPrintable(const std::string& name) {
  // The bytes of UTF-8 text may be negative as char, which std::iscntrl does not accept.
  const auto is_control = [](unsigned char c) { return std::iscntrl(c) != 0; };
  return !name.empty() && std::ranges::none_of(name, is_control) && IsUtf8(name);
}

PlantData ParseHeader(const Fields& fields) {
  if (fields.size() < 2 || !SameName(fields[0], "time")) {
    throw std::runtime_error("the header is not time,<name>,...");
  }
  PlantData data;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string& name = fields[i];
    if (!IsPrintable(name)) {
      throw std::runtime_error("column " + std::to_string(i + 1) + " has no printable UTF-8 name");
    }
    if (std::ranges::any_of(data,
                            [&](const Column& other) { return SameName(other.name, name); })) {
      throw std::runtime_error("two columns are named \"" + name + '"');
    }
    data.push_back({name, {}});
  }
  return data;
}

double ParseNumber(const std::string& text) {
  // std::from_chars takes no leading plus, so it is skipped. In "+-5" it stays, and the text is
  // refused.
  const char* begin = text.data() + (text.starts_with('+') && text[1] != '-' ? 1 : 0);
  const char* end = text.data() + text.size();
  double number = 0;
  const auto [rest, error] = std::from_chars(begin, end, number);
  // Text left over, as in "12abc", is an error too.
  if (error != std::errc() || rest != end)
    throw std::runtime_error('"' + text + "\" is not a number");
  return number;
}

void AddRow(const Fields& fields, PlantData& data) {
  if (fields.size() != data.size() + 1) {
    throw std::runtime_error("expected " + std::to_string(data.size() + 1) + " fields, found " +
                             std::to_string(fields.size()));
  }
  const std::optional<Time> time = ParseTime(fields[0]);
  if (!time) throw std::runtime_error('"' + fields[0] + "\" is not a time (YYYY-MM-DD HH:MM:SS)");
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i].readings.push_back({*time, ParseNumber(fields[i + 1])});
  }
}

}  // namespace

PlantData ReadCsv(const std::filesystem::path& path) {
  std::ifstream file(path);
  PlantData data;
  std::string line;
  for (std::size_t number = 1; std::getline(file, line); ++number) {
    // Left in place, the mark would become part of the first field, which would then not match
    // "time".
    if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (Trim(line).empty()) continue;
    try {
      // ParseHeader returns at least one column or throws, so empty data means that the header is
      // still to come.
      if (data.empty()) {
        data = ParseHeader(Split(line));
      } else {
        AddRow(Split(line), data);
      }
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(path.string() + ", line " + std::to_string(number) + ": " +
                               error.what());
    }
  }
  // A file that did not open fails at the first getline without reaching its end, and is caught
  // here.
  if (!file.eof()) throw std::runtime_error(path.string() + " cannot be read");
  // Rows fill all columns alike, so the first one answers for the rest.
  if (data.empty() || data[0].readings.empty()) {
    throw std::runtime_error(path.string() + " has no rows");
  }
  return data;
}

}  // namespace demo
