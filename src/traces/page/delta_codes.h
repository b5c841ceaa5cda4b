#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "values/byte_reader.h"
#include "values/byte_writer.h"

// The variable-length codes of compact records. They are inline because every value passes them.
// A read that finds no valid code fails the reader.
namespace jxhist {

// A number of 7n bits in n little-endian bytes, of which the low n bits give the size:
//
//   xxxxxxx0    xxxxxxxx xxxxxx01    xxxxxxxx xxxxxxxx xxxxx011    and so on, up to 8 bytes
struct PrefixCode {
  static constexpr unsigned kBitsPerByte = 7;
  static constexpr unsigned kMaxSize = 8;

  static unsigned SizeFor(std::uint64_t number) {
    return (static_cast<unsigned>(std::bit_width(number | 1)) + kBitsPerByte - 1) / kBitsPerByte;
  }

  // The size of the code that stands next: 1 to kMaxSize + 1.
  static unsigned PeekSize(const ByteReader& reader) { return SizeOf(reader.Peek<std::uint8_t>()); }
  // The size of the code that begins with this byte.
  static unsigned SizeOf(std::uint8_t first) {
    return static_cast<unsigned>(std::countr_one(first)) + 1;
  }

  static void Write(ByteWriter out, std::uint64_t number, unsigned size) {
    const std::uint64_t code = number << size | ((std::uint64_t{1} << (size - 1)) - 1);
    out.buffer().Append(&code, size);
  }

  static std::uint64_t Read(ByteReader& reader, unsigned max_size) {
    const unsigned size = PeekSize(reader);
    if (size > max_size) reader.Fail();
    std::uint64_t code = 0;
    unsigned shift = 0;
    for (const std::uint8_t byte : reader.ReadBytes(size)) {
      code |= std::uint64_t{byte} << shift;
      shift += 8;
    }
    return code >> size;
  }
};

// The time since the previous record in units of the resolution: a PrefixCode, or FF and a u64.
struct TimeDeltaCode {
  static constexpr std::size_t kMaxSize = 9;
  static constexpr std::uint8_t kLongForm = 0xFF;

  static void Write(ByteWriter out, std::uint64_t delta) {
    if (const unsigned size = PrefixCode::SizeFor(delta); size <= PrefixCode::kMaxSize) {
      PrefixCode::Write(out, delta, size);
    } else {
      out.Write(kLongForm).Write(delta);
    }
  }

  static std::uint64_t Read(ByteReader& reader) {
    if (reader.remaining() >= sizeof(std::uint64_t)) return ReadFromWord(reader);
    if (reader.Peek<std::uint8_t>() != kLongForm) {
      return PrefixCode::Read(reader, PrefixCode::kMaxSize);
    }
    reader.Skip(sizeof kLongForm);
    return reader.Read<std::uint64_t>();
  }

 private:
  // Where eight bytes are left, a short code is taken from one load of them all.
  static std::uint64_t ReadFromWord(ByteReader& reader) {
    const auto word = reader.Peek<std::uint64_t>();
    const auto first = static_cast<std::uint8_t>(word);
    if (first == kLongForm) {
      reader.Skip(sizeof kLongForm);
      return reader.Read<std::uint64_t>();
    }
    const unsigned size = PrefixCode::SizeOf(first);
    reader.Skip(size);
    const unsigned unused_bits = 8 * (PrefixCode::kMaxSize - size);
    return (word << unused_bits >> unused_bits) >> size;
  }
};

// The quanta since the previous value: a PrefixCode of the steps plus half its range, never 0.
struct ValueDeltaCode {
  static constexpr unsigned kMaxSize = 4;

  // The nearest whole steps from `last` to `value`, if a code can take a reader there.
  static std::optional<std::int32_t> StepsBetween(double last, double value, double quantum) {
    const double limit = Bias(kMaxSize);
    const double change = value - last;
    const double steps = change / quantum + (change >= 0 ? 0.5 : -0.5);
    // A NaN or an infinity anywhere makes one of these false, and so does a quantum of 0 or below,
    // whose range of changes, quantum * limit, holds none.
    const bool in_range = std::abs(change) < quantum * limit && std::abs(steps) < limit;
    if (!in_range) return std::nullopt;
    const auto whole = static_cast<std::int32_t>(steps);
    if (!std::isfinite(Apply(last, whole, quantum))) return std::nullopt;
    return whole;
  }

  // Writer and reader both go on from this value, so that rounding errors do not add up.
  static double Apply(double last, std::int32_t steps, double quantum) {
    return last + steps * quantum;
  }

  static void Write(ByteWriter out, std::int32_t steps) {
    const unsigned size = PrefixCode::SizeFor(2 * static_cast<std::uint64_t>(std::abs(steps)));
    const std::int32_t biased = steps + Bias(size);
    PrefixCode::Write(out, static_cast<std::uint64_t>(biased), size);
  }

  static std::int32_t Read(ByteReader& reader) {
    const unsigned size = PrefixCode::PeekSize(reader);
    const auto biased = static_cast<std::int32_t>(PrefixCode::Read(reader, kMaxSize));
    if (biased != 0) return biased - Bias(size);
    reader.Fail();
    return 0;
  }

 private:
  static constexpr std::int32_t Bias(unsigned size) {
    return std::int32_t{1} << (PrefixCode::kBitsPerByte * size - 1);
  }
};

}  // namespace jxhist
