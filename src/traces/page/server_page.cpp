/*
 * Turns the body of a server reply into a ServerPage. The mask at its front is checked for the
 * needed fields first, then the announced fields are read one after another, with the last value
 * at the end. The result is built aside and copied out only once all the reads have succeeded.
 */
#include "traces/page/server_page.h"

namespace jxhist {
namespace {

// Reply: a u32 mask, then the fields that it announces, in this order.
constexpr std::uint32_t kLatestTime = 0x1;      // u64
constexpr std::uint32_t kMetakey = 0x2;         // u32
constexpr std::uint32_t kUsedLength = 0x4;      // u16
constexpr std::uint32_t kRunCount = 0x8;        // u16
constexpr std::uint32_t kFirstTime = 0x10;      // u64
constexpr std::uint32_t kSequence = 0x20;       // u16
constexpr std::uint32_t kLastFirstTime = 0x40;  // u64, of a page that cannot be continued
constexpr std::uint32_t kLastSequence = 0x80;   // u16, likewise
constexpr std::uint32_t kFresh = 0x100;
constexpr std::uint32_t kLastValue = 0x200;  // u8 record flags, u64 time, u32 quality, and one of:
constexpr std::uint32_t kNumber = 0x400;     // f64
constexpr std::uint32_t kBool = 0x800;       // u8
constexpr std::uint32_t kMark = 0x1000;

bool IsComplete(std::uint32_t mask) {
  // A reply with kFresh needs 0x1, 0x2, 0x40 and 0x80, so a mask of 0x1C3 is complete; without
  // kFresh the mask must hold all of 0x3F.
  const std::uint32_t needed =
      kLatestTime | kMetakey |
      ((mask & kFresh) != 0 ? kLastFirstTime | kLastSequence
                            : kUsedLength | kRunCount | kFirstTime | kSequence);
  return (mask & needed) == needed;
}

LastValue ReadLastValue(ByteReader& reply, std::uint32_t mask) {
  LastValue last{.flags = LastValue::kPresent};
  last.recordFlags = reply.Read<std::uint8_t>();
  last.time = reply.Read<std::uint64_t>();
  last.quality = reply.Read<std::uint32_t>();
  // Compared as a whole below, so a mask that has two of these bits, or none, matches no branch:
  // no kind is set and no value is read.
  const std::uint32_t kind = mask & (kNumber | kBool | kMark);
  if (kind == kNumber) {
    last.flags |= LastValue::kNumber;
    last.value = reply.Read<double>();
  } else if (kind == kBool) {
    last.flags |= LastValue::kBool;
    last.value = reply.Read<std::uint8_t>() != 0 ? 1 : 0;
  } else if (kind == kMark) {
    last.flags |= LastValue::kMark;
  }
  return last;
}

}  // namespace

HRESULT ServerPage::Read(ByteReader& reply, ServerPage* page) {
  const auto mask = reply.Read<std::uint32_t>();
  if (!reply.ok()) return ZELTO_E_BAD_REPLY;
  if (!IsComplete(mask)) return ZELTO_E_INCOMPLETE_REPLY;

  ServerPage result;
  // The fields carry no offsets, so these calls must keep the order of the reply. The type of the
  // member decides how many bytes are taken: 2 for run_count, 8 for latest_time.
  const auto read = [&]<typename T>(std::uint32_t bit, T& field) {
    if ((mask & bit) != 0) field = reply.Read<T>();
  };
  read(kLatestTime, result.latest_time);
  read(kMetakey, result.position.metakey);
  read(kUsedLength, result.position.used_length);
  read(kRunCount, result.run_count);
  read(kFirstTime, result.position.first_time);
  read(kSequence, result.position.sequence);
  // These two share their members with kFirstTime and kSequence, and win if a reply announces
  // both.
  read(kLastFirstTime, result.position.first_time);
  read(kLastSequence, result.position.sequence);
  if ((mask & kLastValue) != 0) result.last_value = ReadLastValue(reply, mask);
  if (!reply.ok()) return ZELTO_E_BAD_REPLY;

  // A page without runs counts as fresh too, even if the reply does not say so.
  result.fresh = (mask & kFresh) != 0 || result.run_count == 0;
  // A last value older than the latest record is dropped: with a latest time of 500, one at 400
  // goes and one at 500 stays.
  if (result.last_value.time < result.latest_time) result.last_value = {};
  *page = result;
  return S_OK;
}

}  // namespace jxhist
