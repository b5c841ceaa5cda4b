#pragma once

#include <cstddef>

namespace bench {

// The mean time of a bare request on loopback, whose reply of `kPageBytes` one thread receives and
// hands to another that waits for it.
double RoundTripMicroseconds(std::size_t samples);

}  // namespace bench
