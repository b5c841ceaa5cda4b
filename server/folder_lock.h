#pragma once

#include <filesystem>

namespace keldrin {

// Sole use of a data folder for as long as this lives. The lock is an advisory lock on a file in
// the folder, which the system lets go of when the process ends in any way, kill -9 included.
class FolderLock {
 public:
  // Throws std::runtime_error, naming the folder, if another server has it; it does not wait.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();

  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int file_;
};

}  // namespace keldrin
