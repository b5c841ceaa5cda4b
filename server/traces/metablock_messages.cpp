#include "server/traces/metablock_messages.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace keldrin {
namespace {

using jxhist::ByteWriter;

constexpr std::uint32_t kAllMetablockFields = 0x5F;
constexpr std::uint32_t kCurrentMetablock = 0x20;
constexpr std::uint32_t kAllPageFields = 0x7;
constexpr std::size_t kMaxMetablocks = std::numeric_limits<std::uint16_t>::max();

// u32 mask | u32 metakey | u32 first index | u32 last index | u64 start | u64 end | u32 n |
// n times (u32 mask | u32 index | u64 start | u64 end)
void WriteMetablock(ByteWriter& writer, const MetaBlock& block, bool is_current) {
  const PageTimes& last_page = block.pages.back();
  writer.Write(kAllMetablockFields | (is_current ? kCurrentMetablock : 0)).Write(block.metakey);
  writer.Write(block.first_page.index).Write(last_page.index);
  writer.Write(block.first_page.first).Write(last_page.last);
  writer.Write(static_cast<std::uint32_t>(block.pages.size()));
  for (const PageTimes& page : block.pages) {
    writer.Write(kAllPageFields).Write(page.index).Write(page.first).Write(page.last);
  }
}

// u16 n | n MetaBlocks, of which the one with the highest key is the current one
void WriteMetablocks(ByteWriter& writer, const std::vector<MetaBlock>& blocks) {
  const auto current = std::ranges::max_element(blocks, {}, &MetaBlock::metakey);
  writer.Write(static_cast<std::uint16_t>(blocks.size()));
  for (const MetaBlock& block : blocks) WriteMetablock(writer, block, &block == &*current);
}

// u8 kind, then unless that is kNone: u8 flags | u64 time | value
void WriteTail(ByteWriter& writer, const ValueTail& tail) {
  writer.Write(tail.kind);
  if (tail.kind == ValueTail::Kind::kNone) return;
  tail.WriteValue(writer.Write(tail.flags).Write(tail.time));
}

// The used length by now of the last page that a reader knows. Nothing if it cannot have got there.
std::optional<std::uint16_t> UsedLengthAt(const PageStore& pages, ReaderPosition position) {
  if (position.last_page == PageKey()) return 0;
  const std::optional<Page> page = pages.Find(position.last_page);
  if (!page || page->used_length() < position.used_length) return std::nullopt;
  return page->used_length();
}

}  // namespace

void WriteMetablockList(ByteWriter writer, const PageStore& pages) {
  std::vector<MetaBlock> blocks = pages.List();
  // The count has 16 bits. A refusal would keep the writer out too, so the oldest go unlisted.
  if (blocks.size() > kMaxMetablocks) {
    blocks.erase(blocks.begin(), std::prev(blocks.end(), kMaxMetablocks));
  }
  std::ranges::sort(blocks, {}, [](const MetaBlock& block) {
    return std::pair(block.first_page.first, block.metakey);
  });
  WriteMetablocks(writer, blocks);
}

// u16 used length of the reader's last page | MetaBlocks from that page on |
// u16 n | n bytes of the current page, or none if the reader has them | tail
std::optional<ReaderPosition> WriteMetablockUpdate(ByteWriter writer, const PageStore& pages,
                                                   ReaderPosition from) {
  const std::optional<std::uint16_t> used_length = UsedLengthAt(pages, from);
  if (!used_length) return std::nullopt;
  const std::vector<MetaBlock> blocks = pages.List(from.last_page);
  if (blocks.size() > kMaxMetablocks) return std::nullopt;
  WriteMetablocks(writer.Write(*used_length), blocks);

  const std::optional<KeyedPage> current = pages.Current();
  const ReaderPosition to =
      current ? ReaderPosition{current->key, current->page.used_length()} : ReaderPosition();
  const bool has_page = to.last_page == from.last_page && to.used_length == from.used_length;
  if (current && !has_page) {
    writer.Write(to.used_length).WriteBytes(current->page.bytes());
  } else {
    writer.Write(std::uint16_t{0});
  }
  WriteTail(writer, pages.Tail());
  return to;
}

}  // namespace keldrin
