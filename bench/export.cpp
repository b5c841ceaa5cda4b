/*
 * Compares the server's text export of one trace with a plain fprintf loop that writes the same
 * rows. MeasureExport stores the values, times Export and WritePlainly into two files of a
 * temporary folder, and then has CheckSameRows compare them line by line. Both writers must
 * therefore agree on the row layout of date, time and value, separated by semicolons.
 */
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "client.h"
#include "demo/site.h"
#include "scenarios.h"

namespace bench {
namespace {

using namespace jxhist;
using std::filesystem::path;

constexpr std::size_t kTrace = 0;

void Export(IKeldrinEdit& editor, const path& destination) {
  NamedTable request("Keldrin4Export");
  request.SetNamedValue(0, "NumTraces", VarData::FromDouble(1));
  request.SetNamedValue(0, "Traces", VarData(Client::TraceName(kTrace).c_str()));
  request.SetNamedValue(0, "Destination", VarData(destination.u16string().c_str()));
  request.SetNamedValue(0, "KeldrinRowFormat", VarData(u"{date};{time};{value}\n"));
  demo::Check(editor.Keldrin4Export(&request), "exporting");
}

// Returns the text by value in a fixed array, which spares the timed loop an allocation per row.
// The format gives 17 characters, as in 01/02/24;03:04:05, so 32 is enough. The result depends on
// the process's time zone, which RunOnce in main.cpp sets to UTC.
std::array<char, 32> DateAndTime(Time time) {
  const std::time_t seconds = demo::ToUnixTime(time);
  std::tm fields{};
  localtime_r(&seconds, &fields);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%m/%d/%y;%H:%M:%S", &fields);
  return text;
}

void WritePlainly(const Series& series, std::size_t count, const path& destination) {
  std::FILE* const file = std::fopen(destination.c_str(), "w");
  if (file == nullptr) throw std::system_error(errno, std::generic_category(), destination);
  Series::Cursor cursor(series);
  // The break with which a trace begins is a row without a value.
  std::fprintf(file, "%s.000;\r\n", DateAndTime(cursor.time()).data());
  // The literal .000 in each row fits only times on whole seconds, because DateAndTime drops
  // fractions.
  for (; count > 0; --count, cursor.Advance()) {
    std::fprintf(file, "%s.000;%G\r\n", DateAndTime(cursor.time()).data(), cursor.value());
  }
  std::fclose(file);
}

// The two may spell a number differently, as 1E+7 and 1E+07.
bool IsSameRow(const std::string& exported, const std::string& plain) {
  if (exported == plain) return true;
  // The value starts after the last semicolon. In 01/02/24;03:04:05.000;1E+07 everything up to
  // that semicolon must match exactly, and only 1E+07 is compared as a number.
  const std::size_t value = plain.rfind(';') + 1;
  if (!exported.starts_with(std::string_view(plain).substr(0, value))) return false;
  const double expected = std::strtod(&plain[value], nullptr);
  // The prefix matched, so this index lies within the exported row or at its terminating null. If
  // the plain value is not finite, the prefix alone decides.
  return !std::isfinite(expected) || std::strtod(&exported[value], nullptr) == expected;
}

void CheckSameRows(const path& exported_path, const path& plain_path) {
  std::ifstream exported_file(exported_path);
  std::ifstream plain_file(plain_path);
  std::string exported;
  for (std::string plain; std::getline(plain_file, plain);) {
    // An export that is missing or too short fails here, since the plain file has at least the row
    // of the opening break.
    if (!std::getline(exported_file, exported) || !IsSameRow(exported, plain)) {
      throw std::runtime_error("the export lacks the row " + plain);
    }
  }
  // All plain rows are matched by now, so any further line is one too many.
  if (std::getline(exported_file, exported)) {
    throw std::runtime_error("the export has the extra row " + exported);
  }
}

}  // namespace

Figures MeasureExport(const Workload& work) {
  const std::size_t count = work.exported_values;
  const test::TempDir folder;
  const path exported = folder.path() / "exported.txt";
  const path plain = folder.path() / "plain.txt";

  const Server server;
  const Client client(server);
  client.Store(kTrace, work.series, count);
  const ComPtr<IKeldrinEdit> editor = client.NewEditor();
  // The server is still putting the new pages away, and answers once that is done.
  const auto pages = static_cast<double>(client.CountPages(kTrace));
  const double library = PerSecond(count, SecondsOf([&] { Export(*editor, exported); }));
  const double loop = PerSecond(count, SecondsOf([&] { WritePlainly(work.series, count, plain); }));
  // Comes after both timings, so that reading the files back does not count in either.
  CheckSameRows(exported, plain);
  return {{"export_vs_plain_loop", library / loop},
          {"export_pages", pages},
          {"export_rows_per_s", library},
          {"export_plain_rows_per_s", loop}};
}

}  // namespace bench
