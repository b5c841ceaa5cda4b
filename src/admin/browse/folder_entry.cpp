#include "admin/browse/folder_entry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

#include "values/packed_string.h"

// listing     u32 n | n entries
// entry       u32 length of the rest | u32 F | F bytes of fixed part | the names that the mask has
// fixed part  u32 mask | slot | 3 x u16 code | u32 number | u16 word1 | u16 kind | slot |
//             u16 word2 | u16 word3 | u64 value1 | u64 value2 | u64 value3 | slot | u16 word4
//
// A slot is four bytes that stand where a name would, and mean nothing.

namespace jxhist {
namespace {

constexpr std::size_t kFixedPartSize = 60;
constexpr std::size_t kNameSlotSize = 4;
constexpr std::size_t kMinEntrySize = 2 * sizeof(std::uint32_t);

ByteSpan ReadSized(ByteReader& reader) { return reader.ReadBytes(reader.Read<std::uint32_t>()); }

// An older server sends fewer fields, and a newer one more.
BrowseItem ParseFixedPart(ByteSpan sent) {
  std::array<std::uint8_t, kFixedPartSize> bytes{};
  std::copy_n(sent.begin(), std::min(sent.size(), bytes.size()), bytes.begin());

  ByteReader fixed(bytes);
  BrowseItem item;
  item.mask = fixed.Read<std::uint32_t>();
  fixed.Skip(kNameSlotSize);
  for (char16_t& unit : item.code) unit = fixed.Read<std::uint16_t>();
  item.number = fixed.Read<std::uint32_t>();
  item.word1 = fixed.Read<std::uint16_t>();
  item.kind = fixed.Read<std::uint16_t>();
  fixed.Skip(kNameSlotSize);
  item.word2 = fixed.Read<std::uint16_t>();
  item.word3 = fixed.Read<std::uint16_t>();
  item.value1 = fixed.Read<std::uint64_t>();
  item.value2 = fixed.Read<std::uint64_t>();
  item.value3 = fixed.Read<std::uint64_t>();
  fixed.Skip(kNameSlotSize);
  item.word4 = fixed.Read<std::uint16_t>();
  return item;
}

FolderEntry ReadBrowseItem(ByteReader& reply) {
  ByteReader rest(ReadSized(reply));
  FolderEntry entry;
  entry.fields = ParseFixedPart(ReadSized(rest));
  const std::uint32_t mask = entry.fields.mask;
  if ((mask & BrowseItem::kName) != 0) entry.name = ReadPackedString(rest);
  if ((mask & BrowseItem::kSecondName) != 0) entry.second_name = ReadPackedString(rest);
  if ((mask & BrowseItem::kThirdName) != 0) entry.third_name = ReadPackedString(rest);
  if (!rest.ok()) reply.Fail();
  return entry;
}

UniqueBstr NewBstrIf(bool wanted, const std::u16string& text) {
  if (!wanted) return nullptr;
  UniqueBstr copy(SysAllocString(text.c_str()));
  if (!copy) throw std::bad_alloc();
  return copy;
}

}  // namespace

void FolderEntry::CopyTo(std::uint32_t selection, BrowseItem& item) const {
  const std::uint32_t mask = fields.mask & selection;
  const auto has = [mask](std::uint32_t bit) { return (mask & bit) != 0; };
  UniqueBstr first = NewBstrIf(has(BrowseItem::kName), name);
  UniqueBstr second = NewBstrIf(has(BrowseItem::kSecondName), second_name);
  UniqueBstr third = NewBstrIf(has(BrowseItem::kThirdName), third_name);

  item.mask = mask;
  item.name = first.release();
  item.secondName = second.release();
  if (third) item.thirdName = third.release();
  item.code[0] = u'\0';
  if (has(BrowseItem::kCode)) {
    std::ranges::fill(item.code, u'\0');
    std::copy(std::begin(fields.code), std::ranges::find(fields.code, u'\0'), item.code);
  }
  if (has(BrowseItem::kNumber)) item.number = fields.number;
  if (has(BrowseItem::kKind)) item.kind = fields.kind;
  if (has(BrowseItem::kWord1)) item.word1 = fields.word1;
  if (has(BrowseItem::kWord2)) item.word2 = fields.word2;
  if (has(BrowseItem::kWord3)) item.word3 = fields.word3;
  if (has(BrowseItem::kWord4)) item.word4 = fields.word4;
  if (has(BrowseItem::kValue1)) item.value1 = fields.value1;
  if (has(BrowseItem::kValue2)) item.value2 = fields.value2;
  if (has(BrowseItem::kValue3)) item.value3 = fields.value3;
}

Listing ReadListing(ByteReader& reply) {
  const auto count = reply.ReadCount<std::uint32_t>(kMinEntrySize);
  Listing listing;
  while (reply.ok() && listing.size() < count) listing.push_back(ReadBrowseItem(reply));
  return listing;
}

}  // namespace jxhist
