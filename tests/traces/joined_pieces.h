#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "harness/trace_points.h"
#include "jxhist/com_ptr.h"
#include "jxhist/trace_query.h"
#include "values/byte_reader.h"
#include "values/packed_string.h"

namespace jxhist::test {

inline bool IsPiece(HRESULT code) {
  return code >= ZELTO_S_PIECE_NARROW && code <= ZELTO_S_LAST_PIECE_BYTES;
}

// The value whose pieces, joined, are `block`; bytes as they came if they are no whole text.
inline VarData ValueOfPieces(HRESULT last, const std::vector<std::uint8_t>& block) {
  VarData value;
  value.SetRaw(block.data(), static_cast<std::uint32_t>(block.size()));
  if (last == ZELTO_S_LAST_PIECE_BYTES) return value;
  ByteReader reader(block);
  const PackedString text = block.empty() ? PackedString() : PackedString::Read(reader);
  if (!reader.ok() || reader.remaining() != 0) return value;
  if (last == ZELTO_S_LAST_PIECE_WIDE) return VarData(text.ToWide().c_str());
  return VarData(text.ToNarrow().c_str());
}

// What the enumerators give, in their order, with the pieces of each value joined as an
// application joins them: from any piece to the next last one. A break drops a value that is not
// yet whole. A mark repeats the text or bytes that came last, and gives nothing where none did.
inline Points WithPiecesJoined(const std::vector<ComPtr<IZeltoTracePointEnumerator>>& enumerators) {
  Points points;
  std::vector<std::uint8_t> block;
  std::optional<VarData> held;
  std::uint16_t flag = 0;
  for (const ComPtr<IZeltoTracePointEnumerator>& page : enumerators) {
    for (;;) {
      Point point;
      const HRESULT code = page->Next(&point.value, &point.time, &point.quality, &flag);
      if (Failed(code)) break;
      if (code == ZELTO_S_END_MARK) {
        if (held) points.push_back({*held, point.time, point.quality});
      } else if (!IsPiece(code)) {
        block.clear();
        held.reset();
        points.push_back(point);
      } else {
        const void* bytes = nullptr;
        std::uint32_t size = 0;
        EXPECT_TRUE(point.value.GetRaw(&bytes, &size)) << point;
        block.insert(block.end(), static_cast<const std::uint8_t*>(bytes),
                     static_cast<const std::uint8_t*>(bytes) + size);
        if (code == ZELTO_S_LAST_PIECE_NARROW || code == ZELTO_S_LAST_PIECE_WIDE ||
            code == ZELTO_S_LAST_PIECE_BYTES) {
          held = ValueOfPieces(code, block);
          points.push_back({*held, point.time, point.quality});
          block.clear();
        }
      }
    }
  }
  return points;
}

}  // namespace jxhist::test
