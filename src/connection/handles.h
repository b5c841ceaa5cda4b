#pragma once

#include <cstdint>

namespace jxhist {

// Numbers the connections that one socket makes, from 1. The server's handles are good only for the
// connection on which they were obtained.
using ConnectionId = std::uint32_t;
inline constexpr ConnectionId kNoConnection = 0;

// A database handle, with the connection that it is good for.
struct DataBaseHandle {
  std::uint32_t value = 0;
  ConnectionId connection = kNoConnection;
};

// One user's share in an open database.
struct DataBaseUse {
  DataBaseHandle handle;
  // Tells this opening of the database from later ones, to which a server may give the same handle.
  // They count from 1.
  std::uint64_t opening = 0;
};

}  // namespace jxhist
