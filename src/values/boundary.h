#pragma once

#include <utility>

#include "jxhist/result.h"

namespace jxhist {

// The result code that stands for the exception being handled. Only a catch block may call it.
HRESULT CurrentExceptionResult() noexcept;

// Runs the body of an interface method, so that the application gets a code, never an exception.
template <typename F>
HRESULT NoThrow(F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    return CurrentExceptionResult();
  }
}

// Runs work whose failure has nobody to go to and must not end the thread: an application's
// callback, or one pass of a worker.
template <typename F>
void IgnoreExceptions(F&& work) noexcept {
  NoThrow([&work] {
    std::forward<F>(work)();
    return S_OK;
  });
}

}  // namespace jxhist
