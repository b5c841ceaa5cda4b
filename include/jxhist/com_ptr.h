#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

namespace jxhist {

/// Holds one reference to an object that has AddRef and Release, or nothing.
template <typename T>
class ComPtr {
 public:
  /// Holds nothing.
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}

  /// Takes a reference of its own to `object`, which may be null.
  explicit ComPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }

  /// Takes over a reference that the caller holds.
  static ComPtr Adopt(T* object) {
    ComPtr adopted;
    adopted.object_ = object;
    return adopted;
  }

  /// A copy takes a reference of its own; a move leaves `other` empty.
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}

  /// Converts to a pointer to a base.
  template <typename U>
    requires std::convertible_to<U*, T*>
  ComPtr(ComPtr<U> other) noexcept : object_(other.Detach()) {}

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  ~ComPtr() { Reset(); }

  /// The object, without a new reference; get() is null if there is none.
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const ComPtr&, const ComPtr&) = default;

  /// Gives the reference back.
  void Reset() {
    if (T* object = Detach()) object->Release();
  }

  /// Hands the reference to the caller.
  [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

  /// Empties the pointer and returns the place where a factory stores its result.
  T** Put() {
    Reset();
    return &object_;
  }

  /// The object's interface `U`, or nothing if it has none.
  template <typename U>
  ComPtr<U> As() const {
    void* face = nullptr;
    if (object_ != nullptr) object_->QueryInterface(U::kIid, &face);
    return ComPtr<U>::Adopt(static_cast<U*>(face));
  }

 private:
  T* object_ = nullptr;
};

/// Creates an object whose count starts at one, and holds that reference.
template <typename T, typename... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace jxhist
