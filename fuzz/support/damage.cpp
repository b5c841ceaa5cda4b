/*
 * Turns bytes into a list of edits and applies them to messages as these pass. The list is fixed
 * after construction, so threads share only the counts, which the lock guards, and an atomic flag.
 * Apply numbers each message among those of its code, then runs the matching edits in input order,
 * each on the result of the one before.
 */
#include "fuzz/support/damage.h"

#include <algorithm>

namespace jxhist::fuzz {

Damage::Damage(ByteSpan edits) {
  for (ByteReader reader(edits); !reader.AtEnd();) {
    Edit& edit = edits_.emplace_back();
    edit.code = reader.Read<std::uint8_t>();
    edit.occurrence = reader.Read<std::uint8_t>();
    edit.kind = static_cast<Kind>(reader.Read<std::uint8_t>() % static_cast<int>(Kind::kCount));
    edit.offset = reader.Read<std::uint16_t>();
    const std::size_t length = reader.Read<std::uint8_t>();
    edit.bytes = reader.ReadBytes(std::min(length, reader.remaining()));
  }
}

Damage::Outcome Damage::Apply(ByteSpan message, std::size_t id_size) {
  const std::uint8_t code = message[id_size];
  const std::size_t occurrence = CountMessage(code);
  std::vector bytes(message.begin(), message.end());
  Outcome outcome;
  for (const Edit& edit : edits_) {
    if (edit.code != code || edit.occurrence != occurrence) continue;
    // The size is read anew for each edit. With 10 bytes and an id of 4, an offset of 20 gives 4 +
    // 20 % 7 = 10, the end, where bytes are appended.
    const std::size_t offset = id_size + edit.offset % (bytes.size() - id_size + 1);
    const auto replace = [&](std::size_t count) {
      const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
      const auto last = first + static_cast<std::ptrdiff_t>(std::min(count, bytes.size() - offset));
      bytes.insert(bytes.erase(first, last), edit.bytes.begin(), edit.bytes.end());
    };
    if (edit.kind == Kind::kOverwrite) replace(edit.bytes.size());
    if (edit.kind == Kind::kInsert) replace(0);
    if (edit.kind == Kind::kReplaceRest) replace(bytes.size());
    // The copy has the edits made so far. The message itself still follows below, unless the
    // connection is cut.
    if (edit.kind == Kind::kRepeat) outcome.messages.emplace_back(bytes);
    if (edit.kind == Kind::kCut) outcome.cuts_connection = true;
  }
  // An edit that writes the bytes already there does not count.
  if (outcome.cuts_connection || !outcome.messages.empty() || !std::ranges::equal(bytes, message)) {
    done_ = true;
  }
  if (!outcome.cuts_connection && !bytes.empty()) outcome.messages.emplace_back(bytes);
  return outcome;
}

std::size_t Damage::CountMessage(std::uint8_t code) {
  const ScopedLock lock(lock_);
  return seen_[code]++;
}

}  // namespace jxhist::fuzz
