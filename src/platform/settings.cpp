#include "platform/settings.h"

#include <ini.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/ascii.h"

namespace jxhist {
namespace {

constexpr std::string_view kRegistryFile = "registry.ini";

std::optional<std::filesystem::path> PathFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

std::filesystem::path UserHome() {
  if (auto home = PathFromEnvironment("HOME")) return *std::move(home);
  // Services often run without $HOME.
  std::array<char, 4096> strings{};
  passwd entry{};
  passwd* found = nullptr;
  getpwuid_r(geteuid(), &entry, strings.data(), strings.size(), &found);
  return found != nullptr ? found->pw_dir : "/";
}

// Hands inih one line. It would take an indented line as more of the value above it, so the indent
// goes, and it would split a line that is too long for it into two, so such a line is passed over.
char* NextLine(char* buffer, int size, void* stream) {
  for (std::string line; std::getline(*static_cast<std::istream*>(stream) >> std::ws, line);) {
    if (std::cmp_greater_equal(line.size(), size)) continue;
    buffer[line.copy(buffer, line.size())] = '\0';
    return buffer;
  }
  return nullptr;
}

std::optional<std::string> ReadValue(const std::filesystem::path& file, std::string_view section,
                                     std::string_view key) {
  struct Search {
    std::string_view section;
    std::string_view key;
    std::optional<std::string> value;
  } search{section, key, std::nullopt};

  const auto on_value = [](void* user, const char* in_section, const char* name,
                           const char* value) {
    auto& wanted = *static_cast<Search*>(user);
    if (!wanted.value && value != nullptr && EqualAsciiNoCase(in_section, wanted.section) &&
        EqualAsciiNoCase(name, wanted.key)) {
      wanted.value = value;
    }
    return 1;
  };
  std::ifstream input(SettingsDirectory() / file);
  // A malformed line spoils none of the others, so the result is of no interest.
  ini_parse_stream(NextLine, static_cast<std::istream*>(&input), on_value, &search);
  return search.value;
}

std::uint32_t LeadingInteger(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const bool hexadecimal = EqualAsciiNoCase(text.substr(0, 2), "0x");
  if (hexadecimal) text.remove_prefix(2);
  std::uint64_t magnitude = 0;
  std::from_chars(text.data(), text.data() + text.size(), magnitude, hexadecimal ? 16 : 10);
  return static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

std::filesystem::path SettingsDirectory() {
  if (auto home = PathFromEnvironment("ZELTO_HOME")) return *std::move(home);
  if (const auto config = PathFromEnvironment("XDG_CONFIG_HOME")) return *config / "zelto";
  return UserHome() / ".config" / "zelto";
}

std::uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                   std::uint32_t default_value, const std::filesystem::path& file) {
  const auto value = ReadValue(file, section, key);
  return value && !value->empty() ? LeadingInteger(*value) : default_value;
}

std::optional<std::string> ReadRegistryString(std::string_view key, std::string_view value_name) {
  return ReadValue(kRegistryFile, key, value_name);
}

}  // namespace jxhist
