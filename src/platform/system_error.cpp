/*
 * Keeps one error number for each thread and turns known numbers into short texts. SetLastError
 * stores a number that GetLastError later reads on the same thread. SystemErrorText works from its
 * argument alone, so it can also explain a number taken from elsewhere.
 */
#include "platform/system_error.h"

#include <utility>

namespace jxhist {
namespace {

// The texts are literals, so the views that SystemErrorText returns stay valid for the whole run.
// A number that is not listed has no text.
constexpr std::pair<SystemErrorNumber, std::string_view> kTexts[] = {
    {ERROR_SUCCESS, "No error"},
    {ERROR_FILE_NOT_FOUND, "The file does not exist"},
    {ERROR_PATH_NOT_FOUND, "The path does not exist"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open"},
    {ERROR_ACCESS_DENIED, "Permission was denied"},
    {ERROR_INVALID_HANDLE, "The handle is not valid"},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory"},
    {ERROR_BAD_FORMAT, "The program has the wrong format"},
    {ERROR_OUTOFMEMORY, "Memory has run out"},
    {ERROR_INVALID_DRIVE, "The drive does not exist"},
    {ERROR_CURRENT_DIRECTORY, "The folder is the current one"},
    {ERROR_WRITE_PROTECT, "The medium is read-only"},
    {ERROR_BAD_UNIT, "The device does not exist"},
    {ERROR_CRC, "The data failed its checksum"},
    {ERROR_SHARING_VIOLATION, "Another process is using the file"},
    {ERROR_LOCK_VIOLATION, "Another process has locked the file"},
    {ERROR_HANDLE_EOF, "The file has ended"},
    {ERROR_HANDLE_DISK_FULL, "The disk has no room left"},
    {ERROR_FILE_EXISTS, "The file already exists"},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid"},
    {ERROR_MOD_NOT_FOUND, "The library could not be loaded"},
    {ERROR_PROC_NOT_FOUND, "The library has no such entry point"},
};

// Reading does not reset it, so it holds until the thread's next SetLastError.
thread_local std::int32_t last_error = ERROR_SUCCESS;

}  // namespace

std::int32_t GetLastError() { return last_error; }

void SetLastError(std::int32_t error) { last_error = error; }

std::optional<std::string_view> SystemErrorText(std::int32_t error) {
  for (const auto& [number, text] : kTexts) {
    if (number == error) return text;
  }
  return std::nullopt;
}

}  // namespace jxhist
