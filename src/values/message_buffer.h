#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace jxhist {

using ByteSpan = std::span<const std::uint8_t>;

// The growable bytes of a message. Copies share them until one of the copies is changed, so handing
// a message to another thread copies one pointer. One handle is used by one thread at a time.
//
// Whatever needs memory throws std::bad_alloc if there is none, and leaves the bytes as they were.
class MessageBuffer {
 public:
  MessageBuffer() = default;
  explicit MessageBuffer(std::size_t capacity);
  explicit MessageBuffer(ByteSpan bytes);

  MessageBuffer(const MessageBuffer& other) noexcept;
  MessageBuffer(MessageBuffer&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
  MessageBuffer& operator=(MessageBuffer other) noexcept {
    std::swap(body_, other.body_);
    return *this;
  }
  ~MessageBuffer() { Reset(); }

  const std::uint8_t* Data() const { return body_ != nullptr ? body_->data : nullptr; }
  std::size_t Size() const { return body_ != nullptr ? body_->size : 0; }
  std::size_t Capacity() const { return body_ != nullptr ? body_->capacity : 0; }
  ByteSpan Bytes() const { return {Data(), Size()}; }

  // `source` does not point into this buffer.
  void Append(const void* source, std::size_t count) {
    if (count == 0) return;
    if (!IsOwn() || count > body_->capacity - body_->size) MakeRoom(Size() + count);
    std::memcpy(body_->data + body_->size, source, count);
    body_->size += count;
  }

  // Overwrites bytes that were appended earlier. The size does not change.
  void WriteAt(std::size_t offset, const void* source, std::size_t count) {
    if (count == 0) return;
    if (!IsOwn() || offset + count > body_->capacity) MakeRoom(offset + count);
    std::memcpy(body_->data + offset, source, count);
  }

  // Makes the capacity at least `capacity`, without a margin.
  void Reserve(std::size_t capacity);
  // Adds `count` bytes, without a margin, and returns them for the caller to fill.
  std::span<std::uint8_t> Grow(std::size_t count);
  // Takes the last `count` bytes off.
  void Shrink(std::size_t count);
  // Empties the buffer, and keeps its memory unless that is shared.
  void Clear() noexcept;
  // Empties the buffer and lets go of its memory.
  void Reset() noexcept;

 private:
  struct Body {
    bool IsShared() const { return references.load(std::memory_order_acquire) > 1; }
    void SetCapacity(std::size_t wanted);

    std::atomic<std::int32_t> references = 1;
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };

  static void* Alloc(std::size_t size);
  static void* Realloc(void* block, std::size_t size);
  static void Free(void* block);

  bool IsOwn() const { return body_ != nullptr && !body_->IsShared(); }
  void MakeOwn();
  // Makes the body this handle's own and, with a margin, large enough for `size` bytes.
  void MakeRoom(std::size_t size);

  Body* body_ = nullptr;
};

}  // namespace jxhist
