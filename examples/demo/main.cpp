#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <system_error>

#include "csv.h"
#include "events.h"
#include "exports.h"
#include "plant_data.h"
#include "site.h"
#include "traces.h"

namespace {

std::string MakeFreshFolder() {
  std::string path = DEMO_BUILD_DIR "/demo-XXXXXX";
  if (mkdtemp(path.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), path);
  return path;
}

void Run(const std::string& csv, std::string data_dir) {
  const demo::PlantData data = csv.empty() ? demo::GeneratePlantData() : demo::ReadCsv(csv);
  if (data_dir.empty()) data_dir = MakeFreshFolder();

  const demo::Site site(data_dir);
  std::cout << "Logging " << (csv.empty() ? "a day of generated plant data" : csv) << '\n';
  demo::ShowTraces(site, data);
  demo::ShowEvents(site);
  demo::ShowExports(site, data, std::filesystem::absolute(data_dir));
  std::cout << "\nEverything read back as it was logged. To serve database \"demo\" again:\n"
            << "  " DEMO_KELDRIND " --data " << std::filesystem::absolute(data_dir) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  std::string csv;
  std::string data_dir;

  CLI::App app("Logs plant data to a Keldrin server of its own, checks it and exports it.");
  app.add_option("CSV", csv,
                 "A header time,<name>,... and rows of YYYY-MM-DD HH:MM:SS (UTC) and numbers; "
                 "without it, a day of data is generated")
      ->type_name("FILE");
  app.add_option("--data", data_dir, "The server's data folder; by default a fresh one")
      ->type_name("DIR");
  CLI11_PARSE(app, argc, argv);

  try {
    Run(csv, data_dir);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "demo: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
