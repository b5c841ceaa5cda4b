#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "vq/rpx/osdep/icu_functions.h"

// The callbacks through which ICU reports input that it cannot convert. They write '?' for it.

namespace vq::rpx::osdep {

// Belongs to the converter that it is installed in: the callback frees it when that closes.
template <typename Callback>
struct CallbackContext {
  const IcuFunctions* table = nullptr;
  Callback previous_callback = nullptr;
  const void* previous_context = nullptr;
  std::int32_t substitution = '?';
};

using ToUContext = CallbackContext<UConverterToUCallback>;
using FromUContext = CallbackContext<UConverterFromUCallback>;

extern "C" {

// Each returns null if there is no memory.
JXHIST_API ToUContext* CallBackToUOpenContext(const IcuFunctions* table);
JXHIST_API FromUContext* CallBackFromUOpenContext(const IcuFunctions* table);

JXHIST_API void CallBackToU(const void* context, UConverterToUnicodeArgs* arguments,
                            const char* code_units, std::int32_t length,
                            UConverterCallbackReason reason, UErrorCode* status);
JXHIST_API void CallBackFromU(const void* context, UConverterFromUnicodeArgs* arguments,
                              const UChar* code_units, std::int32_t length, UChar32 code_point,
                              UConverterCallbackReason reason, UErrorCode* status);

}  // extern "C"

}  // namespace vq::rpx::osdep
