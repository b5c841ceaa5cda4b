#include "site.h"

#include <sstream>
#include <stdexcept>

namespace demo {

Site::Site(const std::filesystem::path& data_dir)
    : server_({.data_dir = data_dir}),
      address_(Widen("127.0.0.1:" + std::to_string(server_.port()))) {
  jxhist::ZeltoTraceStartup();
}

Site::~Site() { jxhist::ZeltoTraceCleanup(); }

std::string PlantName(std::string_view column) {
  const bool quoted = column.find_first_of(R"(\.')") != std::string_view::npos;
  std::string name = R"(\\plant\demo\)";
  if (quoted) name += '\'';
  for (const char c : column) name.append(c == '\'' ? 2 : 1, c);
  if (quoted) name += '\'';
  return name;
}

bool IsUtf8(const std::string& text) {
  try {
    Widen(text);
    return true;
  } catch (const std::filesystem::filesystem_error&) {
    return false;
  }
}

// Paths have the standard library's one conversion to UTF-16 that is not deprecated.
std::u16string Widen(const std::string& utf8) { return std::filesystem::path(utf8).u16string(); }

std::string Narrow(const char16_t* text) {
  return text == nullptr ? std::string() : std::filesystem::path(text).string();
}

void Check(jxhist::HRESULT result, std::string_view action) {
  if (jxhist::Succeeded(result)) return;
  std::ostringstream message;
  message << action << " failed with 0x" << std::hex << std::uppercase << result;
  throw std::runtime_error(message.str());
}

}  // namespace demo
