#include "soak/point_pages.h"

#include <cstddef>
#include <string>
#include <utility>

#include "soak/report.h"

namespace jxhist::soak {
namespace {

bool IsLastPiece(HRESULT code) {
  return code == ZELTO_S_LAST_PIECE_NARROW || code == ZELTO_S_LAST_PIECE_WIDE ||
         code == ZELTO_S_LAST_PIECE_BYTES;
}

bool IsPiece(HRESULT code) {
  return IsLastPiece(code) || code == ZELTO_S_PIECE_NARROW || code == ZELTO_S_PIECE_WIDE ||
         code == ZELTO_S_PIECE_BYTES;
}

// The code of the last piece of a value of the same kind.
HRESULT LastPieceCode(HRESULT code) {
  if (code == ZELTO_S_PIECE_NARROW) return ZELTO_S_LAST_PIECE_NARROW;
  if (code == ZELTO_S_PIECE_WIDE) return ZELTO_S_LAST_PIECE_WIDE;
  if (code == ZELTO_S_PIECE_BYTES) return ZELTO_S_LAST_PIECE_BYTES;
  return code;
}

std::uint32_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t size) {
  std::uint32_t word = 0;
  for (std::size_t index = size; index-- > 0;) word = word << 8 | bytes[index];
  return word;
}

}  // namespace

// Block: a header of 1, 2 or 4 little-endian bytes, the characters, and a terminator of one
// character. In the header's first byte, bit 1 says wide; bit 2 clear gives a 1-byte header with
// the length in bits 3 on; else bit 3 clear a 2-byte one with it in bits 4 on; else bit 4 clear a
// 4-byte one with it in bits 5 on. The length counts bytes.
std::optional<VarData> DecodePackedString(const std::vector<std::uint8_t>& bytes, bool wide) {
  constexpr std::uint8_t kWide = 1 << 1;
  constexpr std::uint8_t kNotOneByte = 1 << 2;
  constexpr std::uint8_t kNotTwoBytes = 1 << 3;
  constexpr std::uint8_t kNotFourBytes = 1 << 4;
  if (bytes.empty()) return wide ? VarData(u"") : VarData("");
  const std::uint8_t first = bytes[0];
  const std::size_t header = (first & kNotOneByte) == 0 ? 1 : (first & kNotTwoBytes) == 0 ? 2 : 4;
  if (header == 4 && (first & kNotFourBytes) != 0) return std::nullopt;
  if (bytes.size() < header) return std::nullopt;
  // The length starts at the bit after the last of the flags that choose the header.
  const std::size_t shift = header == 1 ? 3 : header == 2 ? 4 : 5;
  const std::size_t length = LittleEndian(bytes, header) >> shift;
  const bool is_wide = (first & kWide) != 0;
  const std::size_t unit = is_wide ? 2 : 1;
  if (length % unit != 0 || bytes.size() != header + length + unit) return std::nullopt;

  std::u16string text;
  for (std::size_t at = header; at < header + length; at += unit) {
    text.push_back(static_cast<char16_t>(is_wide ? bytes[at] | bytes[at + 1] << 8 : bytes[at]));
  }
  if (text.find(u'\0') != std::u16string::npos) return std::nullopt;
  if (wide) return VarData(text.c_str());
  std::string narrow;
  for (const char16_t c : text) {
    if (c > 0xFF) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  return VarData(narrow.c_str());
}

void PointPages::Collect(IZeltoTracePointEnumerator& page) {
  Point point;
  std::uint16_t stepped = 0;
  HRESULT code = S_OK;
  while (Succeeded(code = page.Next(&point.value, &point.time, &point.quality, &stepped))) {
    Add(code, point);
  }
  Check("the enumerator's Next", code, {ZELTO_E_NO_MORE_DATA});
}

std::vector<Point> PointPages::Take() {
  DropPieces();
  held_.reset();
  return std::exchange(points_, {});
}

void PointPages::Add(HRESULT code, const Point& point) {
  if (IsPiece(code)) {
    AddPiece(code, point);
    return;
  }
  DropPieces();
  if (code == ZELTO_S_END_MARK) {
    if (held_) Emit({*held_, point.time, point.quality});
    return;
  }
  held_.reset();
  // The empty record, like a break, says that nothing is known.
  const bool is_value = point.value.tag() != VarTag::kEmpty;
  Emit(is_value ? point : Point{VarData::FromBits(VarTag::kMarker), point.time, point.quality});
}

void PointPages::AddPiece(HRESULT code, const Point& point) {
  // The pieces of one value share its time and kind.
  if (first_piece_ && (first_piece_->time != point.time || piece_code_ != LastPieceCode(code))) {
    DropPieces();
  }
  if (!first_piece_) {
    first_piece_ = point;
    piece_code_ = LastPieceCode(code);
  }
  const void* data = nullptr;
  std::uint32_t size = 0;
  if (point.value.GetRaw(&data, &size)) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    pieces_.insert(pieces_.end(), bytes, bytes + size);
  }
  if (!IsLastPiece(code)) return;

  std::optional<VarData> value;
  if (code == ZELTO_S_LAST_PIECE_BYTES) {
    value.emplace().SetRaw(pieces_.data(), static_cast<std::uint32_t>(pieces_.size()));
  } else {
    value = DecodePackedString(pieces_, code == ZELTO_S_LAST_PIECE_WIDE);
  }
  if (!value) {
    DropPieces();
    return;
  }
  Emit({*value, first_piece_->time, first_piece_->quality});
  held_ = std::move(value);
  first_piece_.reset();
  pieces_.clear();
}

void PointPages::DropPieces() {
  if (!first_piece_) return;
  Emit({VarData::FromBits(VarTag::kMarker), first_piece_->time, first_piece_->quality});
  held_.reset();
  first_piece_.reset();
  pieces_.clear();
}

void PointPages::Emit(const Point& point) { points_.push_back(point); }

}  // namespace jxhist::soak
