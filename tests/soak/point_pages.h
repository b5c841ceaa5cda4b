#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jxhist/trace_query.h"
#include "soak/trace_journal.h"

namespace jxhist::soak {

// Turns what the enumerators of a trace's pages give into the points that a raw query gives for
// them, by means of its own and not the query's: it joins the pieces of a text or of bytes, decodes
// a text's packed string, and states a text or bytes again at a mark after it. A break, and a value
// whose pieces do not make a whole, become a marker. One thread uses it at a time.
class PointPages {
 public:
  // Takes the page's points, in order, up to its end.
  void Collect(IZeltoTracePointEnumerator& page);
  std::vector<Point> Take();

 private:
  void Add(HRESULT code, const Point& point);
  void AddPiece(HRESULT code, const Point& point);
  // Ends a value whose last piece has not come.
  void DropPieces();
  void Emit(const Point& point);

  std::vector<Point> points_;
  // The pieces so far of a value, and its first piece, with the code that tells its kind.
  std::vector<std::uint8_t> pieces_;
  std::optional<Point> first_piece_;
  HRESULT piece_code_ = S_OK;
  // The last whole text or bytes, if nothing else has come after it.
  std::optional<VarData> held_;
};

// The text that a packed string holds, as the value of that kind, or nothing if the bytes are not a
// whole packed string.
std::optional<VarData> DecodePackedString(const std::vector<std::uint8_t>& bytes, bool wide);

}  // namespace jxhist::soak
