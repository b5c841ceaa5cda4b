#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "jxhist/result.h"
#include "jxhist/var_data.h"
#include "traces/channel/query_page.h"
#include "traces/page/cracker.h"

namespace jxhist {

class TracePages;

// A piece and the page that holds it, which keeps its bytes.
struct PlacedPiece {
  QueryPage page;
  TraceValueRecord record;
};

// Puts text and byte values together. It fetches neighbouring pages itself, because the pieces of a
// range's first and last value reach beyond the pages of the range.
//
// Each call stores its result only when it returns S_OK. It returns S_FALSE if there is no whole
// value, ZELTO_E_DISCONNECTED if the connection is lost, ZELTO_E_READ_FAILED if the server no
// longer has a page that it needs, ZELTO_E_NO_MORE_DATA if it needs a further page after a cancel,
// and E_OUTOFMEMORY. Where it replaces pieces, it leaves none after any other result.
class PieceJoiner {
 public:
  PieceJoiner(TracePages& pages, const std::atomic<bool>& cancel)
      : pages_(pages), cancel_(cancel) {}

  // The value that `piece`, a record of `page`, is any one piece of.
  HRESULT Join(const QueryPage& page, const TraceValueRecord& piece, VarData* value) const;
  // The value that still holds at `mark`, a record of `page`.
  HRESULT JoinMarked(const QueryPage& page, const TraceValueRecord& mark, VarData* value) const;

  // These two replace `*pieces` with pieces in their order, for a reader of single pieces.

  // Those of the value of `piece`, a record of `page`, that come before it. A reader that meets a
  // value midway gives them as they lie.
  HRESULT EarlierPieces(const QueryPage& page, const TraceValueRecord& piece,
                        std::vector<PlacedPiece>* pieces) const;
  // All those of the value that still holds at `mark`, a record of `page`. A reader that meets the
  // mark before that value gives them before it.
  HRESULT HeldPieces(const QueryPage& page, const TraceValueRecord& mark,
                     std::vector<PlacedPiece>* pieces) const;

 private:
  enum class Direction : std::int8_t { kEarlier = -1, kLater = 1 };

  // Replaces `*pieces` with all those of the value of `piece`, a record of `page`.
  HRESULT AllPieces(const QueryPage& page, const TraceValueRecord& piece,
                    std::vector<PlacedPiece>* pieces) const;
  // The last record before `mark` that is not a mark, if it is a piece.
  HRESULT FindHeld(const QueryPage& page, const TraceValueRecord& mark, PlacedPiece* held) const;
  // Appends the pieces on one side of `piece`, nearest first.
  HRESULT Gather(const QueryPage& page, const TraceValueRecord& piece, Direction direction,
                 std::vector<PlacedPiece>* pieces) const;
  // `neighbour` may be `page` itself.
  HRESULT GetNeighbour(const QueryPage& page, Direction direction, QueryPage* neighbour) const;

  TracePages& pages_;
  const std::atomic<bool>& cancel_;
};

}  // namespace jxhist
