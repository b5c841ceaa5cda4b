#include "server/traces/open_trace.h"

#include <utility>

#include "server/traces/trace_table.h"

namespace keldrin {

OpenTrace::OpenTrace(Connection& connection, std::shared_ptr<Database> database,
                     std::u16string name)
    : connection_(connection),
      database_(std::move(database)),
      name_(std::move(name)),
      key_(TraceKey(name_)) {
  const DatabaseLock lock(*database_);
  users(lock).all.insert(this);
}

OpenTrace::~OpenTrace() {
  const DatabaseLock lock(*database_);
  TraceUsers& trace = users(lock);
  if (trace.writer == this) trace.writer = nullptr;
  trace.all.erase(this);
  if (trace.all.empty()) lock.state<TraceUsersByKey>().erase(key_);
}

bool OpenTrace::ClaimWriter(const DatabaseLock& lock, ReceiverId receiver) {
  // A client that could not use the reply asks again, and must not be kept out by its first try.
  OpenTrace*& writer = users(lock).writer;
  if (writer != nullptr && writer != this &&
      (&writer->connection_ != &connection_ || writer->receiver_ != receiver)) {
    return false;
  }
  writer = this;
  receiver_ = receiver;
  return true;
}

}  // namespace keldrin
