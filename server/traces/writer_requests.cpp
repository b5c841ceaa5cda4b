#include "server/traces/writer_requests.h"

#include <cstdint>
#include <optional>

#include "jxhist/trace_info.h"
#include "server/traces/open_trace.h"
#include "server/traces/page_commands.h"
#include "server/traces/trace_table.h"

namespace keldrin {
namespace {

using jxhist::ByteWriter;

constexpr std::uint8_t kGranted = 1;

// The masks of the reply that tells a writer where to go on.
constexpr std::uint32_t kFreshPageFields = 0x1C3;
constexpr std::uint32_t kOpenPageFields = 0x3F;
constexpr std::uint32_t kLastValue = 0x200;
constexpr std::uint32_t kLastValueIsNumber = 0x400;
constexpr std::uint32_t kLastValueIsBoolean = 0x800;
constexpr std::uint32_t kLastValueIsMark = 0x1000;

// A transaction in which a trace is stored, and by whose commit a handle becomes its writer.
class WriterTransaction {
 public:
  explicit WriterTransaction(OpenTrace& trace)
      : trace_(trace), transaction_(trace.database()), pages_(transaction_.store(), Admit()) {}

  const DatabaseLock& lock() const { return transaction_; }
  PageStore& pages() { return pages_; }

  void Commit() {
    transaction_.Commit();
    trace_.BecomeWriter(transaction_);
  }

 private:
  TraceId Admit() {
    Require(trace_.MayWrite(transaction_), kHasWriter);
    Store& store = transaction_.store();
    if (const std::optional<TraceId> id = FindTrace(store, trace_.key())) return *id;
    return AddTrace(store, trace_.description());
  }

  OpenTrace& trace_;
  Transaction transaction_;
  PageStore pages_;
};

std::uint32_t LastValueMask(ValueTail::Kind kind) {
  switch (kind) {
    case ValueTail::Kind::kNumber:
      return kLastValue | kLastValueIsNumber;
    case ValueTail::Kind::kBoolean:
      return kLastValue | kLastValueIsBoolean;
    case ValueTail::Kind::kMark:
      return kLastValue | kLastValueIsMark;
    case ValueTail::Kind::kNone:
      break;
  }
  return 0;
}

// u32 mask | u64 last time | u32 metakey | u64 first time | u16 same-start sequence
void WriteFreshPage(ByteWriter reply) {
  reply.Write(kFreshPageFields).Write(Time{0}).Write(PageKey::kFirstMetakey);
  reply.Write(Time{0}).Write(std::uint16_t{0});
}

// u32 mask | u64 last time | u32 metakey | u16 used length | u16 run count | u64 first time |
// u16 same-start sequence, then for a last value: u8 flags | u64 time | u32 quality | value
void WriteOpenPage(ByteWriter reply, const KeyedPage& current, const ValueTail& tail) {
  const auto& [key, page] = current;
  reply.Write(kOpenPageFields | LastValueMask(tail.kind)).Write(page.last_time());
  reply.Write(key.metakey).Write(page.used_length()).Write(page.run_count());
  reply.Write(page.first_time()).Write(page.same_start_sequence());
  if (tail.kind == ValueTail::Kind::kNone) return;
  tail.WriteValue(reply.Write(tail.flags).Write(tail.time).Write(tail.quality));
}

}  // namespace

// Request: handles | u32 receiver id. Reply: empty. The receiver is then sent u8 granted.
void HandleRequestWritePermissions(Request& request) {
  OpenTrace& trace = ReadTrace(request);
  const auto receiver = request.body().Read<ReceiverId>();
  request.EndOfBody();

  const DatabaseLock lock(trace.database());
  trace.SetReceiver(lock, receiver);
  WriterTransaction(trace).Commit();
  request.SendReply();

  jxhist::MessageBuffer grant = NewMessage(receiver, jxhist::ReplyCode::kWritePermission);
  ByteWriter(grant).Write(kGranted);
  request.connection().Send(grant);
}

// Request: handles | attribute block without a name. Reply: empty.
void HandleSetInfo(Request& request) {
  OpenTrace& trace = ReadTrace(request);
  const Attributes attributes = AttributeBlock::Read(request.body()).attributes;
  request.EndOfBody();
  Require(!attributes.Has(jxhist::TraceInfo::kName), kMalformed);

  WriterTransaction transaction(trace);
  SetAttributes(transaction.lock().store(), trace.key(), attributes);
  transaction.Commit();
}

// Request: handles | u32 wanted fields. The reply has all that apply, whichever are wanted.
void HandleGetFirstLoggingPage(Request& request) {
  OpenTrace& trace = ReadTrace(request);
  request.body().Skip(sizeof(std::uint32_t));
  request.EndOfBody();

  WriterTransaction transaction(trace);
  if (const std::optional<KeyedPage> current = transaction.pages().Current()) {
    WriteOpenPage(request.reply(), *current, transaction.pages().Tail());
  } else {
    WriteFreshPage(request.reply());
  }
  transaction.Commit();
}

// Request: handles | page commands | value tail. Reply: empty.
void HandleFlushPage(Request& request) {
  OpenTrace& trace = ReadTrace(request);
  WriterTransaction transaction(trace);
  RunPageCommands(request.body(), transaction.pages());
  request.EndOfBody();
  transaction.Commit();

  // The data is stored, so a failure to tell the readers must not reach the writer.
  request.SendReply();
  for (OpenTrace* user : trace.users(transaction.lock()).all) user->SendUpdate(transaction.lock());
}

// Request: handles. No reply.
void HandleReleaseWriter(Request& request) {
  if (auto* const entry = ReadReleasedTrace(request)) {
    OpenTrace& trace = entry->second;
    trace.ResignAsWriter(DatabaseLock(trace.database()));
  }
}

}  // namespace keldrin
