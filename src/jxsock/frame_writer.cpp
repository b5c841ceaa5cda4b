#include "jxsock/frame_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <utility>

namespace jxhist::jxsock {
namespace {

// Small frames are kept together up to this size, so that one write takes many of them. Frames
// are held back up to the same size.
constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

bool FrameWriter::Write(ByteSpan message, bool more) {
  if (!std::in_range<std::uint32_t>(message.size())) return false;
  const auto length = static_cast<std::uint32_t>(message.size());
  const auto header = std::bit_cast<std::array<std::uint8_t, sizeof length>>(length);
  const std::array<ByteSpan, 2> frame{header, message};

  if (!chunks_.empty()) {
    for (const ByteSpan piece : frame) Keep(piece);
    return true;
  }
  if (more && Hold(frame)) return true;
  return WriteHeldAnd(frame);
}

bool FrameWriter::Push() { return !holding() || WriteHeldAnd({}); }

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

// Without the memory to hold a frame, it is written at once.
bool FrameWriter::Hold(std::span<const ByteSpan> frame) {
  const std::size_t size = frame[0].size() + frame[1].size();
  if (held_.size() + size > kChunkSize) return false;
  const std::size_t before = held_.size();
  try {
    for (const ByteSpan piece : frame) held_.insert(held_.end(), piece.begin(), piece.end());
  } catch (const std::bad_alloc&) {
    held_.resize(before);
    return false;
  }
  return true;
}

bool FrameWriter::WriteHeldAnd(std::span<const ByteSpan> pieces) {
  // Whatever happens, nothing is held afterwards, so that no byte is ever written twice.
  std::vector<std::uint8_t> held = std::exchange(held_, {});
  std::array<ByteSpan, TcpSocket::kMaxPieces> all{ByteSpan(held)};
  const auto end = std::ranges::copy(pieces, all.begin() + 1).out;
  const std::span<const ByteSpan> written(all.begin(), end);

  const std::optional<std::size_t> taken = socket_.Write(written);
  if (!taken) return false;
  std::size_t skipped = *taken;
  for (const ByteSpan piece : written) {
    const std::size_t of_piece = std::min(skipped, piece.size());
    Keep(piece.subspan(of_piece));
    skipped -= of_piece;
  }
  held.clear();
  held_ = std::move(held);  // and its memory, for the next frames held back
  return true;
}

void FrameWriter::Keep(ByteSpan bytes) {
  if (bytes.empty()) return;
  if (chunks_.empty() || chunks_.back().Size() >= kChunkSize) chunks_.emplace_back();
  chunks_.back().Append(bytes.data(), bytes.size());
  backlog_ += bytes.size();
}

}  // namespace jxhist::jxsock
