#pragma once

#include <cstdint>

namespace jxhist::test {

// Lengths of time in the unit of trace times and event times.
inline constexpr std::uint64_t kMillisecond = 10'000;
inline constexpr std::uint64_t kSecond = 1000 * kMillisecond;
inline constexpr std::uint64_t kDay = 86'400 * kSecond;

}  // namespace jxhist::test
