#include "server/traces/open_trace.h"

#include <utility>

#include "server/traces/trace_table.h"
#include "values/boundary.h"
#include "values/trace_name.h"

namespace keldrin {
namespace {

using jxhist::ReplyCode;

TraceHandles::pointer ReadTraceHandle(Request& request) {
  auto& handles = request.connection().state<TraceHandles>();
  const auto found = handles.find(request.body().Read<Handle>());
  Require(request.body().ok(), kMalformed);
  return found == handles.end() ? nullptr : &*found;
}

const TraceUsers* FindUsers(const DatabaseLock& lock, const std::u16string& key) {
  const auto& open = lock.state<TraceUsersByKey>();
  const auto found = open.find(key);
  return found == open.end() ? nullptr : &found->second;
}

}  // namespace

OpenTrace::OpenTrace(Connection& connection, std::shared_ptr<Database> database,
                     AttributeBlock description, ReceiverId receiver)
    : connection_(connection),
      database_(std::move(database)),
      description_(std::move(description)),
      key_(jxhist::TraceName::Key(description_.name)),
      receiver_(receiver) {
  const DatabaseLock lock(*database_);
  users(lock).all.insert(this);
}

OpenTrace::~OpenTrace() {
  const DatabaseLock lock(*database_);
  ResignAsWriter(lock);
  TraceUsers& trace = users(lock);
  trace.all.erase(this);
  if (trace.all.empty()) lock.state<TraceUsersByKey>().erase(key_);
}

PageStore OpenTrace::pages(const DatabaseLock& lock) const {
  return {lock.store(), FindTrace(lock.store(), key_)};
}

bool OpenTrace::MayWrite(const DatabaseLock& lock) const {
  const OpenTrace* writer = users(lock).writer;
  if (writer == nullptr || writer == this) return true;
  // A client that could not use the reply asks again, and must not be kept out by its first try.
  return &writer->connection_ == &connection_ && writer->receiver_ == receiver_ &&
         receiver_ != kNoReceiver;
}

void OpenTrace::ResignAsWriter(const DatabaseLock& lock) {
  if (OpenTrace*& writer = users(lock).writer; writer == this) writer = nullptr;
}

void OpenTrace::SendUpdate(const DatabaseLock& lock) {
  if (!position_ || receiver_ == kNoReceiver) return;
  jxhist::MessageBuffer update = NewMessage(receiver_, ReplyCode::kMetablockUpdate);
  position_ = WriteMetablockUpdate(jxhist::ByteWriter(update), pages(lock), *position_);
  if (!position_) update = NewMessage(receiver_, ReplyCode::kMetablocksChanged);
  connection_.Send(update);
}

void OpenTrace::Invalidate(const DatabaseLock& /*lock*/) {
  needs_list_ = true;
  position_.reset();
  if (receiver_ == kNoReceiver) return;
  connection_.Send(NewMessage(receiver_, ReplyCode::kMetablocksChanged));
}

void RequireNoWriter(const DatabaseLock& lock, const std::u16string& key) {
  const TraceUsers* users = FindUsers(lock, key);
  Require(users == nullptr || users->writer == nullptr, kHasWriter);
}

void InvalidateReaders(const DatabaseLock& lock, const std::u16string& key) noexcept {
  const TraceUsers* users = FindUsers(lock, key);
  if (users == nullptr) return;
  for (OpenTrace* user : users->all) jxhist::IgnoreExceptions([&] { user->Invalidate(lock); });
}

OpenTrace& ReadTrace(Request& request) {
  const std::shared_ptr<Database> database = request.ReadDatabase();
  auto* const entry = ReadTraceHandle(request);
  if (entry == nullptr || &entry->second.database() != database.get()) throw Refusal(kBadHandle);
  return entry->second;
}

TraceHandles::pointer ReadReleasedTrace(Request& request) {
  // Another socket of the client may have released the database handle by now.
  request.body().Skip(sizeof(Handle));
  auto* const entry = ReadTraceHandle(request);
  request.EndOfBody();
  request.SendNothing();
  return entry;
}

}  // namespace keldrin
