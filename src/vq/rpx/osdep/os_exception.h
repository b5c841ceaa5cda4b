#pragma once

#include <cstdint>
#include <utility>

#include "vq/rpx/exception/exception.h"
#include "vq/rpx/string.h"

namespace vq::rpx::osdep {

// A failure of the operating system, with its error number and message.
class OSException : public exception::Exception {
 public:
  OSException() = default;
  OSException(String message, std::int32_t system_error)
      : message_(std::move(message)), system_error_(system_error) {}

  const char* what() const noexcept override { return message_.c_str(); }
  jxhist::HRESULT ErrorCode() const override;
  virtual std::int32_t SystemError() const { return system_error_; }

 protected:
  static constexpr const char* kUnknownError = "Unknown error";

 private:
  String message_ = kUnknownError;
  std::int32_t system_error_ = 0;
};

// An OSException whose number is one of platform/system_error.h.
class WinError : public OSException {
 public:
  // Describes the calling thread's last error.
  WinError();
  WinError(String message, std::int32_t system_error)
      : OSException(std::move(message), system_error) {}

  jxhist::HRESULT ErrorCode() const override;

 private:
  static String FormatSystemMessage(std::int32_t system_error);
};

// Throws `error`, stamped with the caller's file and line.
[[noreturn]] void ThrowWinError(const WinError& error,
                                const exception::Site& site = exception::Site::current());

}  // namespace vq::rpx::osdep
