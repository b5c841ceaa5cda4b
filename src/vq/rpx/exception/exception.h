#pragma once

#include <concepts>
#include <exception>
#include <source_location>

#include "jxhist/result.h"

namespace vq::rpx::exception {

using jxhist::HRESULT;

// The root of the support library's exceptions: a fixed text, a result code and the throw site.
class Exception : public std::exception {
 public:
  const char* what() const noexcept override { return "unspecified exception"; }
  virtual HRESULT ErrorCode() const { return -1; }

  // Zero and null until a thrower has stamped the exception.
  int line() const { return line_; }
  const char* file() const { return file_; }

  void Stamp(const std::source_location& site) {
    line_ = static_cast<int>(site.line());
    file_ = site.file_name();
  }

 private:
  int line_ = 0;
  const char* file_ = nullptr;
};

class BufferOverflow : public Exception {
 public:
  const char* what() const noexcept override { return "Buffer overflowed."; }
  HRESULT ErrorCode() const override { return jxhist::RPX_E_BUFFER_OVERFLOW; }
};

class DeserializationError : public Exception {
 public:
  const char* what() const noexcept override { return "Failed to deserialize."; }
  HRESULT ErrorCode() const override { return jxhist::RPX_E_DESERIALIZATION; }
};

class InvalidLocale : public Exception {
 public:
  const char* what() const noexcept override { return "Invalid locale."; }
  HRESULT ErrorCode() const override { return jxhist::RPX_E_INVALID_LOCALE; }
};

class LibraryNotLoaded : public Exception {
 public:
  const char* what() const noexcept override { return "Failed to load library"; }
  HRESULT ErrorCode() const override { return jxhist::RPX_E_LIBRARY_NOT_LOADED; }
};

class InvalidArgument : public Exception {
 public:
  const char* what() const noexcept override { return "Invalid argument(s)."; }
  HRESULT ErrorCode() const override { return jxhist::RPX_E_INVALID_ARGUMENT; }
};

class OutOfRange : public Exception {
 public:
  const char* what() const noexcept override { return "Out of range."; }
  HRESULT ErrorCode() const override { return jxhist::RPX_E_OUT_OF_RANGE; }
};

using Site = std::source_location;

template <std::derived_from<Exception> E>
[[noreturn]] void ThrowAt(E error, const Site& site) {
  error.Stamp(site);
  throw error;
}

// Each throws its exception, stamped with the caller's file and line.
[[noreturn]] void ThrowBufferOverflow(const Site& site = Site::current());
[[noreturn]] void ThrowDeserializationError(const Site& site = Site::current());
[[noreturn]] void ThrowInvalidLocale(const Site& site = Site::current());
[[noreturn]] void ThrowLibraryNotLoaded(const Site& site = Site::current());
[[noreturn]] void ThrowInvalidArgument(const Site& site = Site::current());
[[noreturn]] void ThrowOutOfRange(const Site& site = Site::current());

}  // namespace vq::rpx::exception
