#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jxhist::test {

// A new folder that is removed, with all that it holds, at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The folder of this process's settings files and diagnostics log.
std::filesystem::path HomeDir();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

}  // namespace jxhist::test
