#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/critical_section.h"
#include "values/byte_reader.h"

namespace jxhist::fuzz {

// What becomes of the server's messages on their way to the library. It is a list of edits:
//
//   u8 code of the message | u8 messages of that code to let pass | u8 kind | u16 offset |
//   u8 n | n bytes
//
// Counting by code keeps an edit on its message however the library's threads take turns. The id is
// never touched, because a caller waits for its reply for as long as the connection lasts.
class Damage {
 public:
  struct Outcome {
    std::vector<MessageBuffer> messages;
    bool cuts_connection = false;
  };

  // The bytes outlive the damage.
  explicit Damage(ByteSpan edits);

  // Any thread may call these.
  Outcome Apply(ByteSpan message, std::size_t id_size);
  // Whether an edit has made a difference yet.
  bool done() const { return done_; }

 private:
  enum class Kind : std::uint8_t { kOverwrite, kInsert, kReplaceRest, kRepeat, kCut, kCount };

  struct Edit {
    std::uint8_t code;
    std::uint8_t occurrence;
    Kind kind;
    std::uint16_t offset;
    ByteSpan bytes;
  };

  std::size_t CountMessage(std::uint8_t code);

  std::vector<Edit> edits_;
  std::atomic<bool> done_ = false;
  CriticalSection lock_;
  std::map<std::uint8_t, std::size_t> seen_ GUARDED_BY(lock_);
};

}  // namespace jxhist::fuzz
