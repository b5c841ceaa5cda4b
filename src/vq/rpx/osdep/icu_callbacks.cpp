#include "vq/rpx/osdep/icu_callbacks.h"

#include <new>

namespace vq::rpx::osdep {
namespace {

bool NeedsSubstitution(UConverterCallbackReason reason) {
  return reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL;
}

}  // namespace

ToUContext* CallBackToUOpenContext(const IcuFunctions* table) {
  return new (std::nothrow) ToUContext{.table = table};
}

FromUContext* CallBackFromUOpenContext(const IcuFunctions* table) {
  return new (std::nothrow) FromUContext{.table = table};
}

void CallBackToU(const void* context, UConverterToUnicodeArgs* arguments, const char*, std::int32_t,
                 UConverterCallbackReason reason, UErrorCode* status) {
  const auto* own = static_cast<const ToUContext*>(context);
  if (NeedsSubstitution(reason)) {
    const auto unit = static_cast<UChar>(own->substitution);
    *status = U_ZERO_ERROR;
    own->table->write_uchars(arguments, &unit, /*length=*/1, /*offsetIndex=*/0, status);
  } else if (reason == UCNV_CLOSE) {
    delete own;
  }
}

void CallBackFromU(const void* context, UConverterFromUnicodeArgs* arguments, const UChar*,
                   std::int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* status) {
  const auto* own = static_cast<const FromUContext*>(context);
  if (NeedsSubstitution(reason)) {
    const auto byte = static_cast<char>(own->substitution);
    *status = U_ZERO_ERROR;
    own->table->write_bytes(arguments, &byte, /*length=*/1, /*offsetIndex=*/0, status);
  } else if (reason == UCNV_CLOSE) {
    delete own;
  }
}

}  // namespace vq::rpx::osdep
