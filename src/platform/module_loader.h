#pragma once

namespace jxhist {

struct LoadedModule;
using HMODULE = LoadedModule*;

// `name` is a path, or a file name for the normal library search. Returns null and sets the last
// error if the library cannot be loaded.
HMODULE LoadLibraryA(const char* name);
void FreeLibrary(HMODULE module);

// Returns null and sets the last error if the library has no such entry point.
void* GetProcAddress(HMODULE module, const char* name);

}  // namespace jxhist
