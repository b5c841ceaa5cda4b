#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support/temp_dir.h"

namespace jxhist::test {

// Replaces this process's zelto.ini. Call it before the library is started.
inline void WriteSettings(std::initializer_list<std::pair<std::string_view, std::int64_t>> values) {
  std::string text = "[Keldrin]\n";
  for (const auto& [key, value] : values) {
    text += std::string(key) + '=' + std::to_string(value) + '\n';
  }
  WriteFile(HomeDir() / "zelto.ini", text);
}

}  // namespace jxhist::test
