#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "demo/plant_data.h"

namespace bench {

using demo::kSecond;
using demo::Time;

// The values that are logged: some numbers, repeated without end, one second apart.
class Series {
 public:
  static constexpr Time kStart = 133'485'408'000'000'000;  // 2024-01-01 00:00 UTC

  // Walks a series that outlives it. It costs next to nothing, so it may be used while timing.
  class Cursor {
   public:
    explicit Cursor(const Series& series) : values_(series.values_) {}

    // How many values lie behind it.
    std::size_t position() const { return (time_ - kStart) / kSecond; }
    Time time() const { return time_; }
    double value() const { return values_[index_]; }

    void Advance() {
      time_ += kSecond;
      if (++index_ == values_.size()) index_ = 0;
    }

    // Advances if the point is the one that it is on, and otherwise throws std::runtime_error.
    void Expect(Time time, double value) {
      if (time != time_ || value != this->value()) [[unlikely]] {
        ThrowUnlessBothNan(time, value);
      }
      Advance();
    }

    // Throws std::runtime_error unless exactly `count` values lie behind it.
    void ExpectEnd(std::size_t count) const;

   private:
    void ThrowUnlessBothNan(Time time, double value) const;

    const std::vector<double>& values_;
    std::size_t index_ = 0;
    Time time_ = kStart;
  };

  // The same at every call.
  static Series RandomWalk();
  // The first value column. The file's times are not used.
  static Series FromCsv(const std::filesystem::path& path);

 private:
  Series() = default;

  std::vector<double> values_;
};

}  // namespace bench
