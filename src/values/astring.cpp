/*
 * Implements a byte string whose memory comes from the jxdynam allocator, with searches and
 * comparisons that ignore ASCII case. Text added by pointer or view passes a length check first,
 * and the joining operators build on +=.
 */
#include "jxhist/astring.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ascii.h"
#include "values/jxdynam/allocator.h"

namespace jxhist {
namespace {

bool SameIgnoringCase(char a, char b) { return LowerAscii(a) == LowerAscii(b); }

// Subtracts from the limit instead of adding the sizes, since a sum could wrap and pass the test.
void CheckFits(std::size_t held, std::size_t added) {
  if (added > AString::max_size() - held) throw std::length_error("string too long");
}

}  // namespace

char* AStringAllocator::allocate(std::size_t count) {
  return static_cast<char*>(jxd_malloc(count));
}

// The block came from jxd_malloc, so it must go back through jxd_free and not through delete.
void AStringAllocator::deallocate(char* block, std::size_t /*count*/) noexcept { jxd_free(block); }

AString& AString::assign(const AString& other, std::size_t position, std::size_t count) {
  // A position equal to the size is allowed and gives an empty string; a count that passes the end
  // is cut there.
  if (position > other.size()) throw std::out_of_range("invalid string position");
  text_.assign(other.text_, position, count);
  return *this;
}

AString& AString::assign(const char* text, std::size_t count) {
  CheckFits(0, count);
  text_.assign(text, count);
  return *this;
}

AString& AString::operator+=(std::string_view text) {
  CheckFits(size(), text.size());
  text_.append(text);
  return *this;
}

AString AString::substr(std::size_t position, std::size_t count) const {
  AString part;
  part.assign(*this, position, count);
  return part;
}

// Finds the last match that starts at or before `position`. In "abcABC", a search for "abc" from 2
// looks at "abcAB" and gives 0, while from 4 the start is cut to 3 and the result is 3.
std::size_t AString::rfindNoCase(const char* text, std::size_t position, std::size_t count) const {
  if (count > size()) return npos;
  const std::size_t last_start = std::min(position, size() - count);
  // An empty text matches at the last allowed start. std::find_end would return the end for it,
  // which reads as not found.
  if (count == 0) return last_start;
  const std::string_view searched = view().substr(0, last_start + count);
  const auto found =
      std::find_end(searched.begin(), searched.end(), text, text + count, SameIgnoringCase);
  return found != searched.end() ? static_cast<std::size_t>(found - searched.begin()) : npos;
}

AString operator+(const AString& left, const char* right) {
  AString joined = left;
  joined += AString(right);
  return joined;
}

AString operator+(const char* left, const AString& right) {
  AString joined = left;
  joined += right;
  return joined;
}

int compareNoCase(const AString& a, const AString& b) {
  const std::string_view left = a;
  const std::string_view right = b;
  const auto [in_left, in_right] = std::ranges::mismatch(left, right, SameIgnoringCase);
  // Where one string is the start of the other, the shorter comes first: "ab" against "ABC" gives
  // -1.
  if (in_left == left.end()) return in_right == right.end() ? 0 : -1;
  return in_right == right.end() ? 1 : LowerAscii(*in_left) - LowerAscii(*in_right);
}

}  // namespace jxhist
