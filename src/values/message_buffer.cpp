/*
 * Keeps bytes in a reference-counted body that several handles can share, and copies them when one
 * handle is about to change them. Reserve, Grow, Shrink and MakeRoom call MakeOwn before they
 * change anything; it gives the handle a body of its own, even if it had none. The body and its
 * data are two blocks from the task allocator, and the last handle to let go frees both.
 */
#include "values/message_buffer.h"

#include <algorithm>
#include <new>

#include "platform/task_allocator.h"
#include "vq/rpx/mem.h"

namespace jxhist {
namespace {

using vq::rpx::mem::OrThrow;

// A buffer that has to grow takes a tenth more than it needs, and at least 128 bytes more.
constexpr std::size_t kMarginDivisor = 10;
constexpr std::size_t kMinimumMargin = 128;

}  // namespace

void* MessageBuffer::Alloc(std::size_t size) { return OrThrow(CoGetMalloc().Alloc(size)); }

void* MessageBuffer::Realloc(void* block, std::size_t size) {
  return OrThrow(CoGetMalloc().Realloc(block, size));
}

void MessageBuffer::Free(void* block) { CoGetMalloc().Free(block); }

void MessageBuffer::Body::SetCapacity(std::size_t wanted) {
  if (wanted <= capacity) return;
  // The members change only once Realloc has returned, so a throw leaves them as they were.
  data = static_cast<std::uint8_t*>(Realloc(data, wanted));
  capacity = wanted;
}

// Delegating to the default constructor has the destructor free the body if its allocation fails.
MessageBuffer::MessageBuffer(std::size_t capacity) : MessageBuffer() {
  body_ = new (Alloc(sizeof(Body))) Body;
  body_->SetCapacity(capacity);
}

MessageBuffer::MessageBuffer(ByteSpan bytes) : MessageBuffer(bytes.size()) {
  std::ranges::copy(bytes, body_->data);
  body_->size = bytes.size();
}

MessageBuffer::MessageBuffer(const MessageBuffer& other) noexcept : body_(other.body_) {
  if (body_ != nullptr) ++body_->references;
}

void MessageBuffer::Reserve(std::size_t capacity) {
  if (capacity <= Capacity()) return;
  MakeOwn();
  body_->SetCapacity(capacity);
}

std::span<std::uint8_t> MessageBuffer::Grow(std::size_t count) {
  MakeOwn();
  body_->SetCapacity(body_->size + count);
  const std::span added(body_->data + body_->size, count);
  body_->size += count;
  return added;
}

void MessageBuffer::Shrink(std::size_t count) {
  if (count > Size()) return;
  MakeOwn();
  body_->size -= count;
}

void MessageBuffer::Clear() noexcept {
  if (Size() == 0) return;
  if (body_->IsShared()) {
    // Letting go of a shared body saves copying bytes that would be dropped at once, and needs no
    // memory.
    Reset();
  } else {
    body_->size = 0;
  }
}

void MessageBuffer::Reset() noexcept {
  Body* body = std::exchange(body_, nullptr);
  if (body == nullptr || --body->references > 0) return;
  Free(body->data);
  Free(body);
}

void MessageBuffer::MakeOwn() {
  if (IsOwn()) return;
  // Takes the whole capacity along, so that room made by Reserve outlives the copying.
  MessageBuffer clone(Capacity());
  std::ranges::copy(Bytes(), clone.body_->data);
  clone.body_->size = Size();
  *this = std::move(clone);
}

void MessageBuffer::MakeRoom(std::size_t size) {
  MakeOwn();
  if (size <= body_->capacity) return;
  // For 1000 bytes the margin is 128, for 5000 it is 500.
  body_->SetCapacity(size + std::max(size / kMarginDivisor, kMinimumMargin));
}

}  // namespace jxhist
