#pragma once

#include <utility>

#include "platform/module_loader.h"
#include "vq/rpx/string.h"

namespace vq::rpx::osdep {

// Owns a library that is loaded at run time.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  // Holds nothing if the name is empty or the library cannot be loaded.
  explicit SharedLibrary(const String& name);
  virtual ~SharedLibrary() { Unload(); }

  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }
  void Unload();
  void Swap(SharedLibrary& other) noexcept { std::swap(module_, other.module_); }

  // The address of an entry point. If there is none, returns null for an optional one and throws
  // WinError for any other.
  void* GetSymbol(const String& name, bool optional) const;

 private:
  jxhist::HMODULE module_ = nullptr;
};

}  // namespace vq::rpx::osdep
