#pragma once

#include <cstdint>

#include "jxhist/result.h"
#include "jxhist/var_data.h"

namespace jxhist {

// One point of a trace, as a query gives it.
struct TracePoint {
  bool IsBreak() const { return value.tag() == VarTag::kMarker; }

  VarData value;
  std::uint32_t quality = 0;
  std::uint64_t time = 0;
  // Whether the value holds until the next point.
  bool stepped = false;
};

// Stored points, one after the other.
class PointSource {
 public:
  // ZELTO_E_NO_MORE_DATA at the end, and from then on. A call that runs out of memory uses up
  // no point.
  virtual HRESULT NextRaw(TracePoint* point) = 0;

 protected:
  ~PointSource() = default;
};

}  // namespace jxhist
