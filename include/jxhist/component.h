#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/result.h"

// What a host of components asks of the library as a module. Any thread may make these calls, and
// they need no ZeltoTraceStartup.

namespace jxhist {

/// The selector of the number that identifies the module.
inline constexpr std::int32_t kModuleInfoNumber = 1;

/// Stores the fact that `selector` names in `*value`. An unknown selector gives E_FAIL and leaves
/// `*value` alone; a null `value` gives E_INVALIDARG.
extern "C" JXHIST_API HRESULT VQGetModuleInfo(std::int32_t selector, std::int32_t* value) noexcept;

/// Hands the module the host's class creator, which stays the host's. The library keeps the pointer
/// and never calls it. Returns S_OK.
extern "C" JXHIST_API HRESULT VQSetGwClassCreator(void* creator) noexcept;

}  // namespace jxhist
