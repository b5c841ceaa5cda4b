#pragma once

#include <utility>

#include "jxhist/com_ptr.h"
#include "values/boundary.h"

namespace jxhist {

// What every factory does: creates an `Object`, has its Initialize take the arguments, and stores
// the one reference in `*out`. After a failure `*out` is null and the object is gone.
template <typename Object, typename Interface, typename... Args>
HRESULT CreateObject(Interface** out, Args&&... args) noexcept {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  return NoThrow([&] {
    ComPtr<Object> object = MakeCom<Object>();
    const HRESULT result = object->Initialize(std::forward<Args>(args)...);
    if (Succeeded(result)) *out = object.Detach();
    return result;
  });
}

}  // namespace jxhist
