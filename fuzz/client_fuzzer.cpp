// Replies and unsolicited messages, in the library's own handlers and on its own threads. The
// library holds a conversation with the real server, and the input damages what the server sends.
//
//   u8 conversation | edits, as Damage reads them
//
// The starting inputs have an edit for each code of their conversation, which changes nothing.

#include "fuzz/support/conversations.h"
#include "fuzz/support/plant.h"
#include "support/temp_dir.h"

namespace jxhist::fuzz {

void Fuzz(ByteSpan input) {
  constexpr void (*kConversations[])(const Site&) = {
      LogTraces, QueryTraces, RequestReads, FollowTrace, UseSession,
      UseEvents, Maintain,    Archive,      Browse,      Export};
  ByteReader reader(input);
  const auto converse = kConversations[reader.Read<std::uint8_t>() % std::size(kConversations)];

  const test::TempDir folder;
  CopyPlant(folder.path());
  converse(Site(folder.path(), reader.Rest()));
}

}  // namespace jxhist::fuzz
