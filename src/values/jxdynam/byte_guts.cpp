// The storage of plain bytes and of blobs.

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "values/jxdynam/guts_support.h"

namespace jxhist {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Null `data` is allowed with any size and gives that many zero bytes, because the sized vector
// constructor clears its elements.
Bytes CopyBytes(const void* data, std::size_t size) {
  const auto* const first = static_cast<const std::uint8_t*>(data);
  return first != nullptr ? Bytes(first, first + size) : Bytes(size);
}

// The factors come from 32-bit counts, so with a 64-bit size_t a * b cannot wrap and only the
// multiplication by c needs the check. For example, 2^31 x 2^31 x 4 is 2^64 and throws.
std::size_t BlobSize(std::size_t a, std::size_t b, std::size_t c) {
  std::size_t size = 0;
  if (__builtin_mul_overflow(a * b, c, &size)) throw std::length_error("VarData blob too large");
  return size;
}

class RawStorage final : public GutsBase<RawStorage, RawGuts> {
 public:
  RawStorage(const void* data, std::uint32_t size) : bytes_(CopyBytes(data, size)) {}

  // Bytes compare as unsigned numbers from the front, and a prefix comes first: {1, 2} < {1, 2, 0}
  // < {2}.
  std::weak_ordering Order(const RawStorage& other) const { return bytes_ <=> other.bytes_; }

  // The pointer is lent, not copied out. It stays valid only while this object lives, so the
  // caller must keep a reference.
  void Get(const void** data, std::uint32_t* size) const override {
    *data = bytes_.data();
    *size = static_cast<std::uint32_t>(bytes_.size());
  }

 private:
  const Bytes bytes_;
};

class BlobStorage final : public GutsBase<BlobStorage, BlobGuts> {
 public:
  // BlobSize runs before any byte is read or allocated, so an overflowing shape throws without
  // touching `data`.
  BlobStorage(const void* data, std::uint32_t a, std::uint32_t b, std::uint32_t c)
      : a_(a), b_(b), c_(c), bytes_(CopyBytes(data, BlobSize(a, b, c))) {}

  // The shape decides before the content: a 1 x 4 x 1 blob comes before a 2 x 1 x 1 blob whatever
  // their bytes, and 2 x 3 x 1 never equals 3 x 2 x 1.
  std::weak_ordering Order(const BlobStorage& other) const {
    return std::tie(a_, b_, c_, bytes_) <=> std::tie(other.a_, other.b_, other.c_, other.bytes_);
  }

  const void* Get(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c) const override {
    *a = a_;
    *b = b_;
    *c = c_;
    return bytes_.data();
  }

  char16_t* ToText() const override {
    const std::string text = "Blob (" + std::to_string(a_) + " x " + std::to_string(b_) + " x " +
                             std::to_string(c_) + ")";
    // The text is pure ASCII, so widening it char by char gives correct UTF-16.
    return AllocateText(std::u16string(text.begin(), text.end()));
  }

 private:
  const std::uint32_t a_;
  const std::uint32_t b_;
  const std::uint32_t c_;
  const Bytes bytes_;
};

}  // namespace

RawGuts* NewRawGuts(const void* data, std::uint32_t size) { return new RawStorage(data, size); }

BlobGuts* NewVarDataDAQBLOB(const void* data, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return new BlobStorage(data, a, b, c);
}

}  // namespace jxhist
