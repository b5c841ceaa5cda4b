#include "server/traces/page_commands.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "server/refusal.h"

namespace keldrin {
namespace {

using jxhist::ByteReader;

// A command is its code and what stands beside it here. A write is u16 offset | u16 n | n bytes.
enum class Command : std::uint8_t {
  kNewMetablock = 1,     // kNewPage
  kNextPage = 2,         // kNewPage
  kNewPage = 0x81,       // a write of the information block and the records
  kContinuePage = 0x83,  // writes of the last time, the run count and the records
  kResumePage = 0x84,    // writes of the last time, the run count, a run's counts and the records
};

constexpr int kPatchesOfContinue = 2;
constexpr int kPatchesOfResume = 3;

std::pair<std::uint16_t, jxhist::ByteSpan> ReadWrite(ByteReader& body) {
  const auto offset = body.Read<std::uint16_t>();
  const jxhist::ByteSpan bytes = body.ReadBytes(body.Read<std::uint16_t>());
  Require(body.ok(), kMalformed);
  return {offset, bytes};
}

class CommandRunner {
 public:
  CommandRunner(ByteReader& body, PageStore& pages)
      : body_(body), pages_(pages), current_(pages.Current()) {}

  // False, with nothing read, if what comes next is not a command.
  bool RunNext() {
    const auto command = body_.Peek<Command>();
    switch (command) {
      case Command::kNewMetablock:
      case Command::kNextPage:
        body_.Skip(sizeof command);
        [[fallthrough]];
      case Command::kNewPage:
        Require(body_.Read<Command>() == Command::kNewPage, kMalformed);
        AddPage(NextKey(command));
        return true;
      case Command::kContinuePage:
      case Command::kResumePage:
        body_.Skip(sizeof command);
        ExtendPage(command == Command::kResumePage ? kPatchesOfResume : kPatchesOfContinue);
        return true;
    }
    return false;
  }

  void StoreTail() {
    const ValueTail tail = ValueTail::Read(body_);
    // Without a record there is no value that could still hold.
    if (current_) pages_.SetTail(tail, current_->page.last_time());
  }

 private:
  PageKey NextKey(Command command) const {
    const std::uint32_t metakey = current_ ? current_->key.metakey : PageKey::kFirstMetakey;
    if (command == Command::kNewMetablock) return {.metakey = metakey + 1};
    return {.metakey = metakey, .index = current_ ? current_->key.index + 1 : 0};
  }

  void AddPage(PageKey key) {
    KeyedPage& added = current_.emplace(KeyedPage{.key = key, .page = {}});
    const auto [offset, bytes] = ReadWrite(body_);
    added.page.WriteEnd(offset, bytes);
    pages_.Add(added);
  }

  void ExtendPage(int patches) {
    if (!current_) throw Refusal(kMalformed);
    KeyedPage& changed = *current_;
    for (int i = 0; i < patches; ++i) {
      const auto [offset, bytes] = ReadWrite(body_);
      changed.page.Patch(offset, bytes);
    }
    const auto [offset, bytes] = ReadWrite(body_);
    changed.page.WriteEnd(offset, bytes);
    pages_.Replace(changed);
  }

  ByteReader& body_;
  PageStore& pages_;
  std::optional<KeyedPage> current_;
};

}  // namespace

void RunPageCommands(ByteReader& body, PageStore& pages) {
  CommandRunner runner(body, pages);
  while (runner.RunNext()) {
  }
  runner.StoreTail();
}

}  // namespace keldrin
