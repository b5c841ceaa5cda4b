#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jxhist {

// The folder of the settings files and the diagnostics log: $ZELTO_HOME, else
// $XDG_CONFIG_HOME/zelto, else ~/.config/zelto. It may not exist.
std::filesystem::path SettingsDirectory();

// Both readers look at their file anew at each call. Section and key names ignore ASCII case, and
// of two lines with the same key the first holds.

// The integer, decimal or after "0x" hexadecimal, that the value starts with, modulo 2^32; zero if
// it starts with none. A missing file or key, or an empty value, gives `default_value`. A relative
// `file` lies in the settings directory.
std::uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                   std::uint32_t default_value, const std::filesystem::path& file);

// A registry key is a section of registry.ini in the settings directory.
std::optional<std::string> ReadRegistryString(std::string_view key, std::string_view value_name);

}  // namespace jxhist
