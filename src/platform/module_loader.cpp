#include "platform/module_loader.h"

#include <dlfcn.h>

#include "platform/system_error.h"

namespace jxhist {

HMODULE LoadLibraryA(const char* name) {
  // Binding at once makes a broken library fail here, and not end the process at its first call.
  void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return static_cast<HMODULE>(module);
}

void FreeLibrary(HMODULE module) { dlclose(module); }

void* GetProcAddress(HMODULE module, const char* name) {
  void* address = dlsym(module, name);
  if (address == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return address;
}

}  // namespace jxhist
