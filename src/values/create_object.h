#pragma once

#include <utility>

#include "jxhist/com_ptr.h"
#include "values/boundary.h"

namespace jxhist {

// Has a new object's Initialize take the arguments. If it succeeds, the reference goes to `*out`.
template <typename Object, typename Interface, typename... Args>
HRESULT HandOut(ComPtr<Object> object, Interface** out, Args&&... args) {
  const HRESULT result = object->Initialize(std::forward<Args>(args)...);
  if (Succeeded(result)) *out = object.Detach();
  return result;
}

// What every factory does: creates an `Object` and hands it out. After a failure `*out` is null and
// the object is gone.
template <typename Object, typename Interface, typename... Args>
HRESULT CreateObject(Interface** out, Args&&... args) noexcept {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  return NoThrow([&] { return HandOut(MakeCom<Object>(), out, std::forward<Args>(args)...); });
}

}  // namespace jxhist
