#include "server/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace keldrin {
namespace {

// No database file has this name, since theirs all end in ".db".
constexpr std::string_view kLockFile = "server.lock";
constexpr mode_t kLockFileMode = 0644;

}  // namespace

// The file is not inherited, so that a child process cannot keep the folder from the next server.
FolderLock::FolderLock(const std::filesystem::path& folder)
    : file_(open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode)) {
  if (file_ < 0) {
    throw std::system_error(errno, std::generic_category(), (folder / kLockFile).string());
  }
  if (flock(file_, LOCK_EX | LOCK_NB) == 0) return;
  const int error = errno;
  close(file_);
  if (error != EWOULDBLOCK) {
    throw std::system_error(error, std::generic_category(), (folder / kLockFile).string());
  }
  throw std::runtime_error("another server already serves the folder \"" +
                           std::filesystem::canonical(folder).string() + '"');
}

FolderLock::~FolderLock() { close(file_); }

}  // namespace keldrin
