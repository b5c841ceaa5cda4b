/*
 * Rebuilds a value that is stored as numbered pieces, which may be spread over neighbouring pages.
 * From one known piece, Gather walks outwards in one direction, and AllPieces uses it both ways to
 * get the pieces in order. Join then runs their bytes together, and MakeValue turns them into text
 * or raw bytes. For a mark, FindHeld first walks back to the record that the mark refers to, and
 * the same path goes on from there.
 */
#include "traces/reading/piece_joiner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "traces/channel/trace_pages.h"
#include "traces/reading/page_walk.h"
#include "traces/reading/piece_trail.h"
#include "values/byte_reader.h"
#include "values/packed_string.h"

namespace jxhist {
namespace {

// The pieces that a page holds at one time, the one to be looked at first coming last.
std::vector<TraceValueRecord> PiecesAt(const QueryPage& page, std::uint64_t time, bool forward) {
  std::vector<TraceValueRecord> pieces;
  Cracker cracker(page.bytes(), time, time);
  for (TraceValueRecord record; cracker.next(&record);) {
    if (record.IsPiece() && record.time == time) pieces.push_back(record);
  }
  // Gather takes from the back, so going forward through pieces 1, 2, 3 needs them as 3, 2, 1.
  // Going backward, the page's own order already fits.
  if (forward) std::ranges::reverse(pieces);
  return pieces;
}

// The last record of a page that is not a mark, up to the first mark at or after `time`.
std::optional<TraceValueRecord> LastBeforeMark(const QueryPage& page, std::uint64_t time) {
  std::optional<TraceValueRecord> last;
  Cracker cracker(page.bytes(), 0, time);
  for (TraceValueRecord record; cracker.next(&record) && record.time <= time;) {
    if (record.kind != TraceValueKind::kMark) {
      last = record;
    } else if (record.time == time) {
      // Records may share the mark's time, and one that lies behind the mark must not count as
      // held by it.
      break;
    }
  }
  return last;
}

HRESULT MakeValue(TraceValueKind kind, ByteSpan bytes, VarData* value) {
  if (kind == TraceValueKind::kBytesPiece) {
    value->SetRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return S_OK;
  }
  ByteReader reader(bytes);
  // The empty text has no block.
  const PackedString text = bytes.empty() ? PackedString() : PackedString::Read(reader);
  // Bytes that do not decode as text are no whole value. Stopping here leaves `value` as it was.
  if (!reader.ok()) return S_FALSE;
  if (kind == TraceValueKind::kWidePiece) {
    value->SetUnicodeString(text.ToWide().c_str());
  } else {
    value->SetAnsiString(text.ToNarrow().c_str());
  }
  return S_OK;
}

}  // namespace

HRESULT PieceJoiner::Join(const QueryPage& page, const TraceValueRecord& piece,
                          VarData* value) const {
  // A value in a single piece needs no other page, so it is made even after a cancel.
  if (piece.piece.number == 1 && piece.piece.count == 1) {
    return MakeValue(piece.kind, piece.piece.bytes, value);
  }
  std::vector<PlacedPiece> pieces;
  const HRESULT result = AllPieces(page, piece, &pieces);
  if (result != S_OK) return result;
  std::vector<std::uint8_t> whole;
  for (const PlacedPiece& part : pieces) {
    whole.insert(whole.end(), part.record.piece.bytes.begin(), part.record.piece.bytes.end());
  }
  return MakeValue(piece.kind, whole, value);
}

HRESULT PieceJoiner::JoinMarked(const QueryPage& page, const TraceValueRecord& mark,
                                VarData* value) const {
  PlacedPiece held;
  const HRESULT result = FindHeld(page, mark, &held);
  return result == S_OK ? Join(held.page, held.record, value) : result;
}

HRESULT PieceJoiner::EarlierPieces(const QueryPage& page, const TraceValueRecord& piece,
                                   std::vector<PlacedPiece>* pieces) const {
  pieces->clear();
  const HRESULT result = Gather(page, piece, Direction::kEarlier, pieces);
  if (result != S_OK) {
    pieces->clear();
    return result;
  }
  // Gather went backwards: from piece 4 it stored 3, 2, 1.
  std::ranges::reverse(*pieces);
  return S_OK;
}

HRESULT PieceJoiner::HeldPieces(const QueryPage& page, const TraceValueRecord& mark,
                                std::vector<PlacedPiece>* pieces) const {
  pieces->clear();
  PlacedPiece held;
  const HRESULT result = FindHeld(page, mark, &held);
  return result == S_OK ? AllPieces(held.page, held.record, pieces) : result;
}

HRESULT PieceJoiner::AllPieces(const QueryPage& page, const TraceValueRecord& piece,
                               std::vector<PlacedPiece>* pieces) const {
  // Without this, number 0 of 3 would gather 1 to 3 behind it and pass for a whole value.
  if (piece.piece.number == 0 || piece.piece.number > piece.piece.count) return S_FALSE;
  HRESULT result = EarlierPieces(page, piece, pieces);
  if (result == S_OK) {
    pieces->push_back({page, piece});
    result = Gather(page, piece, Direction::kLater, pieces);
  }
  // A failure on the later side would otherwise leave the earlier pieces and `piece` itself
  // behind.
  if (result != S_OK) pieces->clear();
  return result;
}

HRESULT PieceJoiner::FindHeld(const QueryPage& page, const TraceValueRecord& mark,
                              PlacedPiece* held) const {
  QueryPage current = page;
  // Passes over pages with nothing but marks up to that time. Page 0 has none before it, so
  // GetNeighbour ends the loop there at the latest.
  for (;;) {
    if (const auto last = LastBeforeMark(current, mark.time)) {
      if (!last->IsPiece()) return S_FALSE;
      *held = {std::move(current), *last};
      return S_OK;
    }
    QueryPage earlier;
    const HRESULT result = GetNeighbour(current, Direction::kEarlier, &earlier);
    if (result != S_OK) return result;
    current = std::move(earlier);
  }
}

HRESULT PieceJoiner::Gather(const QueryPage& page, const TraceValueRecord& piece,
                            Direction direction, std::vector<PlacedPiece>* pieces) const {
  const bool forward = direction == Direction::kLater;
  std::vector<TraceValueRecord> ahead = PiecesAt(page, piece.time, forward);
  // Several values may share the time, so the piece is known by its place in the page.
  const auto place = [](const TraceValueRecord& record) { return record.piece.bytes.data(); };
  // Drops the piece and those on its other side. From piece 2 of 3, going forward turns 3, 2, 1
  // into 3, and going backward turns 1, 2, 3 into 1.
  ahead.erase(std::ranges::find(ahead, place(piece), place), ahead.end());

  QueryPage current = page;
  const int step = static_cast<int>(direction);
  // `number` is signed so that it can step down to 0 and end the loop. From piece 2 of 4, it takes
  // 1 going backward, and 3 and 4 going forward.
  for (int number = piece.piece.number + step; number >= 1 && number <= piece.piece.count;
       number += step) {
    if (ahead.empty()) {
      QueryPage neighbour;
      const HRESULT result = GetNeighbour(current, direction, &neighbour);
      if (result != S_OK) return result;
      current = std::move(neighbour);
      ahead = PiecesAt(current, piece.time, forward);
    }
    // The pieces of a value lie one after the other, so a neighbour without one at this time ends
    // the search.
    if (ahead.empty()) return S_FALSE;
    const TraceValueRecord& next = ahead.back();
    if (!MayShareValue(piece, next) || next.piece.number != number) return S_FALSE;
    // The page goes in with the record, whose bytes lie in it. `next` refers into `ahead`, so it
    // must be copied before the pop.
    pieces->push_back({current, next});
    ahead.pop_back();
  }
  return S_OK;
}

HRESULT PieceJoiner::GetNeighbour(const QueryPage& page, Direction direction,
                                  QueryPage* neighbour) const {
  // Widened first, so that going back from page 0 gives -1, which is turned down below, and does
  // not wrap to the highest index.
  const std::int64_t index = std::int64_t{page.index()} + static_cast<int>(direction);
  if (!std::in_range<std::uint32_t>(index)) return S_FALSE;
  if (cancel_) return ZELTO_E_NO_MORE_DATA;
  const HRESULT result =
      pages_.GetPage(page.metakey(), static_cast<std::uint32_t>(index), neighbour);
  if (StopsReading(result)) return result;
  return Succeeded(result) ? S_OK : S_FALSE;
}

}  // namespace jxhist
