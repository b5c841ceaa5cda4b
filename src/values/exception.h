#pragma once

#include <stdexcept>

#include "jxhist/result.h"
#include "vq/rpx/string.h"

namespace jxhist {

// A failure of the administration and export code. what() is the place where it arose, and code()
// what the interface method returns for it.
class Exception : public std::runtime_error {
 public:
  Exception(const char* where, HRESULT code) : std::runtime_error(where), code_(code) {}
  Exception(const vq::rpx::String& where, HRESULT code) : Exception(where.c_str(), code) {}

  HRESULT code() const { return code_; }

 private:
  HRESULT code_;
};

}  // namespace jxhist
