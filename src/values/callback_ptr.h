#pragma once

#include "jxhist/com_ptr.h"
#include "values/boundary.h"

namespace jxhist {

// Holds an application's receiver or callback. Its Release is application code too, and runs in a
// destructor, where an exception would end the process.
template <typename T>
class CallbackPtr : public ComPtr<T> {
 public:
  using ComPtr<T>::ComPtr;
  using ComPtr<T>::operator=;

  CallbackPtr(const CallbackPtr&) = delete;
  CallbackPtr& operator=(const CallbackPtr&) = delete;

  ~CallbackPtr() {
    IgnoreExceptions([this] { this->Reset(); });
  }
};

}  // namespace jxhist
