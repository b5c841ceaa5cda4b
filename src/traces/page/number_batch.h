#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace jxhist {

// Plain numbers of one run, decoded together and handed out one by one. Most values are such, and
// a batch spares each of them the steps that a record of any kind takes.
class NumberBatch {
 public:
  static constexpr std::size_t kCapacity = 64;

  struct Number {
    std::uint64_t time = 0;
    double value = 0;
  };

  bool empty() const { return next_ == count_; }

  // A batch is filled in place: the numbers go into room(), and then Fill() says how many there
  // are. All of them have this quality and these record flags.
  std::span<Number, kCapacity> room() { return numbers_; }
  void Fill(std::size_t count, std::uint32_t quality, std::uint8_t flags) {
    next_ = 0;
    count_ = count;
    quality_ = quality;
    flags_ = flags;
  }

  // The next number; the batch must not be empty.
  const Number& Take() { return numbers_[next_++]; }
  std::uint32_t quality() const { return quality_; }
  std::uint8_t flags() const { return flags_; }

 private:
  std::array<Number, kCapacity> numbers_;
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  std::uint32_t quality_ = 0;
  std::uint8_t flags_ = 0;
};

}  // namespace jxhist
