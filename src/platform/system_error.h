#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace jxhist {

// The system error numbers, which callers see inside result codes and exceptions.
enum SystemErrorNumber : std::int32_t {
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_BAD_FORMAT = 11,
  ERROR_OUTOFMEMORY = 14,
  ERROR_INVALID_DRIVE = 15,
  ERROR_CURRENT_DIRECTORY = 16,
  ERROR_WRITE_PROTECT = 19,
  ERROR_BAD_UNIT = 20,
  ERROR_CRC = 23,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_LOCK_VIOLATION = 33,
  ERROR_HANDLE_EOF = 38,
  ERROR_HANDLE_DISK_FULL = 39,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_MOD_NOT_FOUND = 126,
  ERROR_PROC_NOT_FOUND = 127,
};

// Why the calling thread's last failed platform call failed.
std::int32_t GetLastError();
void SetLastError(std::int32_t error);

// One line without a final full stop, or nothing for an unknown number.
std::optional<std::string_view> SystemErrorText(std::int32_t error);

}  // namespace jxhist
