/*
 * Gives tests a scratch folder and reads and writes whole files, in binary mode so that no byte is
 * translated.
 */
#include "support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace jxhist::test {

TempDir::TempDir() {
  std::string name = std::filesystem::temp_directory_path() / "jxhist-XXXXXX";
  // This replaces the X's in the buffer itself, so path_ can be set only afterwards.
  if (mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category());
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path HomeDir() { return std::getenv("ZELTO_HOME"); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace jxhist::test
