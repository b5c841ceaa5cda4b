#include "jxsock/frame_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace jxhist::jxsock {
namespace {

// Small frames are kept together up to this size, so that one write takes many of them.
constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

bool FrameWriter::Write(ByteSpan message, bool more) {
  if (!std::in_range<std::uint32_t>(message.size())) return false;
  const auto length = static_cast<std::uint32_t>(message.size());
  const auto header = std::bit_cast<std::array<std::uint8_t, sizeof length>>(length);

  const std::optional<std::size_t> taken =
      chunks_.empty() ? socket_.Write(header, message, more) : 0;
  if (!taken) return false;
  const std::size_t of_header = std::min(*taken, header.size());
  Keep(ByteSpan(header).subspan(of_header));
  Keep(message.subspan(*taken - of_header));
  return true;
}

bool FrameWriter::WriteBacklog() {
  while (!chunks_.empty()) {
    const ByteSpan rest = chunks_.front().Bytes().subspan(written_);
    const auto taken = socket_.Write(rest);
    if (!taken) return false;
    written_ += *taken;
    backlog_ -= *taken;
    if (*taken < rest.size()) break;
    chunks_.pop_front();
    written_ = 0;
  }
  return true;
}

void FrameWriter::Keep(ByteSpan bytes) {
  if (bytes.empty()) return;
  if (chunks_.empty() || chunks_.back().Size() >= kChunkSize) chunks_.emplace_back();
  chunks_.back().Append(bytes.data(), bytes.size());
  backlog_ += bytes.size();
}

}  // namespace jxhist::jxsock
