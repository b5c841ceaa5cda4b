#pragma once

#include <cstddef>

#include "values/little_endian.h"
#include "values/message_buffer.h"

namespace jxhist {

// Appends little-endian fields to a buffer, which outlives the writer.
class ByteWriter {
 public:
  explicit ByteWriter(MessageBuffer& buffer) : buffer_(buffer) {}

  MessageBuffer& buffer() const { return buffer_; }
  // The offset at which the next field will stand.
  std::size_t position() const { return buffer_.Size(); }

  template <WireScalar T>
  ByteWriter& Write(T value) {
    buffer_.Append(&value, sizeof value);
    return *this;
  }

  ByteWriter& WriteBytes(ByteSpan bytes) {
    buffer_.Append(bytes.data(), bytes.size());
    return *this;
  }

  // Overwrites the field that was written at `offset`, such as a length that is known only later.
  template <WireScalar T>
  void Patch(std::size_t offset, T value) {
    buffer_.WriteAt(offset, &value, sizeof value);
  }

 private:
  MessageBuffer& buffer_;
};

}  // namespace jxhist
