#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "jxhist/unknown.h"
#include "values/message_buffer.h"

namespace jxhist {

// Bytes that are read and written in order. `read` and `written` may be null.
class ISequentialStream : public IUnknown {
 public:
  static constexpr IID kIid{
      0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

  virtual HRESULT Read(void* data, std::uint32_t count, std::uint32_t* read) = 0;
  virtual HRESULT Write(const void* data, std::uint32_t count, std::uint32_t* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

// A stream that reads a buffer from its start and writes to its end. It is an ordinary object of
// its owner's: references to it are not counted, and it answers no interface query.
class SequentialStream final : public ISequentialStream {
 public:
  SequentialStream() = default;
  explicit SequentialStream(MessageBuffer buffer) : buffer_(std::move(buffer)) {}

  HRESULT QueryInterface(const IID& iid, void** object) override;
  std::uint32_t AddRef() override { return 0; }
  std::uint32_t Release() override { return 0; }

  // Reads up to `count` bytes. If that comes to none, returns S_FALSE and leaves `*read` alone.
  HRESULT Read(void* data, std::uint32_t count, std::uint32_t* read) override;
  // Throws std::bad_alloc if the buffer cannot grow.
  HRESULT Write(const void* data, std::uint32_t count, std::uint32_t* written) override;

  const MessageBuffer& buffer() const { return buffer_; }

 private:
  MessageBuffer buffer_;
  std::size_t position_ = 0;
};

}  // namespace jxhist
