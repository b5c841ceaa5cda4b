#pragma once

#include <cstddef>
#include <cstring>

#include "values/little_endian.h"
#include "values/message_buffer.h"

namespace jxhist {

// Reads little-endian fields from bytes that cannot be trusted. A read that would pass the end
// gives zero or nothing and fails the reader, and so does every read after it: read a whole layout,
// then ask ok() once. The bytes outlive the reader, and a copy of a reader is a saved position.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool AtEnd() const { return remaining() == 0; }
  // The bytes not yet read.
  ByteSpan Rest() const { return bytes_.subspan(position_); }

  template <WireScalar T>
  T Read() {
    T value{};
    if (const ByteSpan field = ReadBytes(sizeof value); !field.empty()) {
      std::memcpy(&value, field.data(), sizeof value);
    }
    return value;
  }

  // The next field, without moving or failing.
  template <WireScalar T>
  T Peek() const {
    return ByteReader(*this).Read<T>();
  }

  ByteSpan ReadBytes(std::size_t count) {
    if (count > remaining()) {
      Fail();
      return {};
    }
    const ByteSpan field = bytes_.subspan(position_, count);
    position_ += count;
    return field;
  }

  // Reads the count of a list whose items take at least `min_item_size` bytes each. A count that
  // the rest cannot hold fails the reader and gives zero, so the result is safe to allocate for.
  template <WireScalar T>
  T ReadCount(std::size_t min_item_size) {
    const T count = Read<T>();
    if (count <= remaining() / min_item_size) return count;
    Fail();
    return 0;
  }

  void Skip(std::size_t count) { ReadBytes(count); }

  // Moves to `offset` from the first byte.
  void Seek(std::size_t offset) {
    if (ok_ && offset <= bytes_.size()) {
      position_ = offset;
    } else {
      Fail();
    }
  }

  // For a field that was read but is not valid.
  void Fail() {
    ok_ = false;
    position_ = bytes_.size();
  }

 private:
  ByteSpan bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace jxhist
