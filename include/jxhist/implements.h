#pragma once

#include <atomic>
#include <cstdint>

#include "jxhist/unknown.h"

namespace jxhist {

/// The IUnknown half of an object: a reference count that starts at one, and a QueryInterface that
/// answers for IUnknown, `Interface` and those of its `Bases` that are listed. An application's
/// receivers and callbacks can derive from it and be created with MakeCom.
template <typename Interface, typename... Bases>
class Implements : public Interface {
 public:
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;

  /// These three do what IUnknown says. A null `object` gives E_INVALIDARG.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    const bool known = iid == IUnknown::kIid || iid == Interface::kIid;
    if (!(known || ... || (iid == Bases::kIid))) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

  std::uint32_t AddRef() override { return ++references_; }

  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) OnFinalRelease();
    return left;
  }

 protected:
  Implements() = default;
  virtual ~Implements() = default;

  /// Runs when the last reference is gone, on the thread that gave it back.
  virtual void OnFinalRelease() noexcept { delete this; }

 private:
  std::atomic<std::uint32_t> references_ = 1;
};

}  // namespace jxhist
