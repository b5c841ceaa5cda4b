#pragma once

#include <new>

namespace vq::rpx::mem {

class BadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

}  // namespace vq::rpx::mem
