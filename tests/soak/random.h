#pragma once

#include <chrono>
#include <cstdint>
#include <iterator>
#include <random>

namespace jxhist::soak {

// The choices of one thread at a time.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  // A sequence of its own, which timing elsewhere cannot shift.
  Random Fork() { return Random(engine_()); }

  std::uint32_t Below(std::uint64_t bound) { return static_cast<std::uint32_t>(engine_() % bound); }
  bool OneIn(std::uint32_t chances) { return Below(chances) == 0; }
  // From 1 to 2^bits, with every order of magnitude about as likely.
  std::uint32_t Magnitude(std::uint32_t bits) { return 1 + Below(2ULL << Below(bits)); }
  std::chrono::milliseconds Within(std::chrono::milliseconds longest) {
    return std::chrono::milliseconds(Below(longest.count()));
  }
  auto& Among(auto& choices) { return choices[Below(std::size(choices))]; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace jxhist::soak
