/*
 * Boils a whole trace or tag down to a count and a 64-bit hash, so that two audits can be compared
 * without keeping what they read. Both forms of Of feed the fields of each item, in order, into
 * one running hash, and ExpectReadAgain compares the results.
 */
#include "soak/reading.h"

#include <filesystem>
#include <vector>

#include "soak/report.h"

namespace jxhist::soak {
namespace {

// FNV-1a, 64 bits.
class Hash {
 public:
  std::uint64_t value() const { return value_; }

  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t index = 0; index < size; ++index) value_ = (value_ ^ bytes[index]) * kPrime;
  }
  // Takes the bytes as they lie in memory, so it suits plain numbers, not a type with padding or
  // pointers.
  void Add(const auto& number) { Add(&number, sizeof number); }

 private:
  static constexpr std::uint64_t kOffset = 0xCBF2'9CE4'8422'2325;
  static constexpr std::uint64_t kPrime = 0x100'0000'01B3;

  std::uint64_t value_ = kOffset;
};

}  // namespace

Reading Reading::Of(std::span<const Point> points) {
  Hash hash;
  std::vector<std::uint8_t> bytes;
  for (const Point& point : points) {
    hash.Add(point.time);
    hash.Add(point.quality);
    // Sized anew for each value because the whole buffer is hashed: bytes left over from a longer
    // value would otherwise count.
    bytes.resize(point.value.SerializedSize(/*compact=*/false));
    std::uint8_t* cursor = bytes.data();
    point.value.Serialize(&cursor, bytes.data() + bytes.size(), /*compact=*/false);
    hash.Add(bytes.data(), bytes.size());
  }
  return {points.size(), hash.value()};
}

Reading Reading::Of(std::span<const Occurrence> occurrences) {
  Hash hash;
  for (const Occurrence& occurrence : occurrences) {
    hash.Add(occurrence.kind);
    hash.Add(occurrence.time);
    hash.Add(occurrence.priority);
    // The size counts UTF-16 units and Add counts bytes, so 3 units feed 6 bytes.
    hash.Add(occurrence.description.data(), occurrence.description.size() * sizeof(char16_t));
  }
  return {occurrences.size(), hash.value()};
}

void ExpectReadAgain(std::u16string_view name, std::string_view items, const Reading& first,
                     const Reading& now) {
  if (now == first) return;
  Breach(std::filesystem::path(name).string(), " held ", first.items, " ", items,
         " after its round, hashing to ", first.hash, ", and now ", now.items, ", hashing to ",
         now.hash);
}

}  // namespace jxhist::soak
