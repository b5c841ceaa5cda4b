#include "vq/rpx/osdep/shared_library.h"

#include <cstdint>

#include "vq/rpx/osdep/os_exception.h"

namespace vq::rpx::osdep {
namespace {

constexpr std::int32_t kNotLoadedError = 9999;

}  // namespace

SharedLibrary::SharedLibrary(const String& name)
    : module_(name.empty() ? nullptr : jxhist::LoadLibraryA(name.c_str())) {}

void SharedLibrary::Unload() {
  if (IsLoaded()) jxhist::FreeLibrary(std::exchange(module_, nullptr));
}

void* SharedLibrary::GetSymbol(const String& name, bool optional) const {
  if (!IsLoaded()) {
    if (optional) return nullptr;
    throw WinError("library not loaded", kNotLoadedError);
  }
  void* address = jxhist::GetProcAddress(module_, name.c_str());
  if (address == nullptr && !optional) ThrowWinError(WinError());
  return address;
}

}  // namespace vq::rpx::osdep
