#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "values/message_buffer.h"

namespace keldrin {

// Units of 100 ns since 1601, compared with their sign as the client does.
using Time = std::int64_t;

// One page of a trace. The server writes the header, reads the information block, and leaves the
// records to the client:
//
//    0  header             u32 magic | u32 version | u32 offset of the records | zeros
//   34  information block  u16 run count | u64 first time | u16 same-start sequence |
//                          u64 last time | u16 mask | u64 header attribute
//   64  records
class Page {
 public:
  // The header alone.
  Page();
  Page(jxhist::ByteSpan information, jxhist::ByteSpan records);

  // These two refuse to touch the header, to leave a hole or to pass the end of the page.

  // Changes bytes of the used part.
  void Patch(std::size_t offset, jxhist::ByteSpan bytes);
  // Makes `bytes` the end of the used part, which then has a whole information block.
  void WriteEnd(std::size_t offset, jxhist::ByteSpan bytes);

  std::uint16_t used_length() const { return used_length_; }
  jxhist::ByteSpan bytes() const { return {bytes_.data(), used_length_}; }
  jxhist::ByteSpan information() const;
  jxhist::ByteSpan records() const;

  std::uint16_t run_count() const;
  Time first_time() const;
  std::uint16_t same_start_sequence() const;
  Time last_time() const;

  // Whether this is `other`, as it is or after a writer has added records to it.
  bool Covers(const Page& other) const;

 private:
  static constexpr std::size_t kSize = 4096;

  std::array<std::uint8_t, kSize> bytes_{};
  std::uint16_t used_length_;
};

}  // namespace keldrin
