#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "jxhist/trace_query.h"
#include "support/hex.h"
#include "values/message_buffer.h"

namespace jxhist::test {

// A value as it is logged or read. Two are equal if their values have the same kind and bits.
struct Point {
  VarData value;
  std::uint64_t time = 0;
  std::uint32_t quality = 0;

  std::string ValueBytes() const {
    MessageBuffer bytes;
    value.SerializeTo(bytes, /*compact=*/true);
    return Hex(bytes);
  }

  friend bool operator==(const Point& a, const Point& b) {
    return a.time == b.time && a.quality == b.quality && a.ValueBytes() == b.ValueBytes();
  }

  // 1.5@10q5 is the value 1.5 at time 10 with quality 5.
  friend std::ostream& operator<<(std::ostream& out, const Point& point) {
    constexpr std::size_t kShown = 60;
    if (double number = 0; point.value.GetDouble(&number)) {
      out << number;
    } else if (point.value.tag() == VarTag::kMarker) {
      out << "break";
    } else {
      out << '<' << point.ValueBytes().substr(0, kShown) << '>';
    }
    out << '@' << point.time;
    return point.quality != 0 ? out << 'q' << point.quality : out;
  }
};

using Points = std::vector<Point>;

inline Point Number(double number, std::uint64_t time, std::uint32_t quality = 0) {
  return {VarData::FromDouble(number), time, quality};
}

inline Point Break(std::uint64_t time, std::uint32_t quality = 0) {
  return {VarData::FromBits(VarTag::kMarker), time, quality};
}

inline Points WithoutBreaks(Points points) {
  std::erase_if(points, [](const Point& point) { return point.value.tag() == VarTag::kMarker; });
  return points;
}

// Reads a query or an enumerator to its end, which is expected to be `last`.
template <typename Source>
Points Drain(Source& source, HRESULT last = ZELTO_E_NO_MORE_DATA) {
  Points points;
  Point point;
  std::uint16_t flag = 0;
  HRESULT result = S_OK;
  while (Succeeded(result = source.Next(&point.value, &point.time, &point.quality, &flag))) {
    points.push_back(point);
  }
  EXPECT_EQ(result, last);
  return points;
}

}  // namespace jxhist::test
