#include "vq/rpx/osdep/os_exception.h"

#include "platform/system_error.h"

namespace vq::rpx::osdep {
namespace {

using jxhist::HRESULT;
using enum jxhist::SystemErrorNumber;

constexpr HRESULT kNoError = 0;
constexpr HRESULT kBadArgument = 1;
constexpr HRESULT kMemoryFull = 2;
constexpr HRESULT kEndOfFile = 4;
constexpr HRESULT kFileNotFound = 7;
constexpr HRESULT kNoPermission = 8;
constexpr HRESULT kDiskFull = 9;
constexpr HRESULT kTooManyFiles = 11;
constexpr HRESULT kBadFormat = 23;
constexpr HRESULT kDeviceNotFound = 37;
constexpr HRESULT kGenericError = 42;
constexpr HRESULT kFileExists = -98;
constexpr HRESULT kBadChecksum = -508;

constexpr std::pair<jxhist::SystemErrorNumber, HRESULT> kErrorCodes[] = {
    {ERROR_SUCCESS, kNoError},
    {ERROR_FILE_NOT_FOUND, kFileNotFound},
    {ERROR_PATH_NOT_FOUND, kFileNotFound},
    {ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles},
    {ERROR_ACCESS_DENIED, jxhist::E_ACCESSDENIED},
    {ERROR_INVALID_HANDLE, kBadArgument},
    {ERROR_NOT_ENOUGH_MEMORY, kMemoryFull},
    {ERROR_BAD_FORMAT, kBadFormat},
    {ERROR_OUTOFMEMORY, kMemoryFull},
    {ERROR_INVALID_DRIVE, kFileNotFound},
    {ERROR_CURRENT_DIRECTORY, kNoPermission},
    {ERROR_WRITE_PROTECT, kNoPermission},
    {ERROR_BAD_UNIT, kDeviceNotFound},
    {ERROR_CRC, kBadChecksum},
    {ERROR_SHARING_VIOLATION, kNoPermission},
    {ERROR_LOCK_VIOLATION, kNoPermission},
    {ERROR_HANDLE_EOF, kEndOfFile},
    {ERROR_HANDLE_DISK_FULL, kDiskFull},
    {ERROR_FILE_EXISTS, kFileExists},
    {ERROR_INVALID_PARAMETER, kBadArgument},
};

}  // namespace

HRESULT OSException::ErrorCode() const { return kGenericError; }

WinError::WinError()
    : OSException(FormatSystemMessage(jxhist::GetLastError()), jxhist::GetLastError()) {}

HRESULT WinError::ErrorCode() const {
  for (const auto& [number, code] : kErrorCodes) {
    if (number == SystemError()) return code;
  }
  return OSException::ErrorCode();
}

String WinError::FormatSystemMessage(std::int32_t system_error) {
  return String(jxhist::SystemErrorText(system_error).value_or(kUnknownError));
}

void ThrowWinError(const WinError& error, const exception::Site& site) {
  exception::ThrowAt(error, site);
}

}  // namespace vq::rpx::osdep
