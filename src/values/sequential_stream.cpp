/*
 * Reads and writes go to one MessageBuffer: Write appends at its end and Read moves a separate
 * position forward, so written bytes can be read back in order.
 */
#include "values/sequential_stream.h"

#include <algorithm>
#include <cstring>

namespace jxhist {

HRESULT SequentialStream::QueryInterface(const IID& /*iid*/, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SequentialStream::Read(void* data, std::uint32_t count, std::uint32_t* read) {
  const ByteSpan rest = buffer_.Bytes().subspan(position_);
  const std::size_t taken = std::min<std::size_t>(count, rest.size());
  // With nothing to copy, memcpy is not reached, so `data` may be null.
  if (taken == 0) return S_FALSE;
  std::memcpy(data, rest.data(), taken);
  position_ += taken;
  if (read != nullptr) *read = static_cast<std::uint32_t>(taken);
  return S_OK;
}

HRESULT SequentialStream::Write(const void* data, std::uint32_t count, std::uint32_t* written) {
  buffer_.Append(data, count);
  if (written != nullptr) *written = count;
  return S_OK;
}

}  // namespace jxhist
