#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "server/connection.h"
#include "server/database.h"
#include "server/request.h"
#include "server/traces/attributes.h"
#include "server/traces/metablock_messages.h"
#include "server/traces/page_store.h"

namespace keldrin {

class OpenTrace;

// Who has one trace open, on any connection.
struct TraceUsers {
  std::set<OpenTrace*> all;
  OpenTrace* writer = nullptr;
};

// The state of a database: the users of its open traces, by TraceName::Key.
using TraceUsersByKey = std::map<std::u16string, TraceUsers>;

// What a trace handle stands for: one client's use of a trace, which need not be stored yet. It
// belongs to its connection; other threads reach it through TraceUsers, under the database's lock.
class OpenTrace {
 public:
  // A client that opens a trace for reading in a batch gives no address for messages about it.
  static constexpr ReceiverId kNoReceiver = 0;

  // The name in `description` is valid.
  OpenTrace(Connection& connection, std::shared_ptr<Database> database, AttributeBlock description,
            ReceiverId receiver);
  ~OpenTrace();

  OpenTrace(const OpenTrace&) = delete;
  OpenTrace& operator=(const OpenTrace&) = delete;

  Database& database() const { return *database_; }
  // As the client gave it when it opened the trace.
  const AttributeBlock& description() const { return description_; }
  const std::u16string& key() const { return key_; }

  TraceUsers& users(const DatabaseLock& lock) const { return lock.state<TraceUsersByKey>()[key_]; }
  PageStore pages(const DatabaseLock& lock) const;

  void SetReceiver(const DatabaseLock& /*lock*/, ReceiverId receiver) { receiver_ = receiver; }

  // Whether the trace has no writer but this client.
  bool MayWrite(const DatabaseLock& lock) const;
  // Makes this the trace's one writer, until it resigns or is destroyed.
  void BecomeWriter(const DatabaseLock& lock) { users(lock).writer = this; }
  void ResignAsWriter(const DatabaseLock& lock);

  // Notes where the client stands. Only a client whose position is known is sent updates, so one
  // that only writes does not get back what it has just sent.
  void SetPosition(const DatabaseLock& /*lock*/, std::optional<ReaderPosition> position) {
    position_ = position;
  }
  // Tells the client what has changed since then.
  void SendUpdate(const DatabaseLock& lock);

  // The pages have changed in a way that no update can tell. The client is told so now if it can
  // be, and by the answer to every refresh until it has asked for the list again.
  void Invalidate(const DatabaseLock& lock);
  bool needs_list(const DatabaseLock& /*lock*/) const { return needs_list_; }
  void NoteListed(const DatabaseLock& /*lock*/) { needs_list_ = false; }

 private:
  Connection& connection_;
  const std::shared_ptr<Database> database_;
  const AttributeBlock description_;
  const std::u16string key_;
  // These three are guarded by the database's lock.
  ReceiverId receiver_;
  std::optional<ReaderPosition> position_;
  bool needs_list_ = false;
};

// The state of a connection: its open traces.
using TraceHandles = std::unordered_map<Handle, OpenTrace>;

// For changes to a trace that do not come from its writer. The first comes before the change, and
// refuses it if there is a writer; the second comes after the commit, under the same lock.
void RequireNoWriter(const DatabaseLock& lock, const std::u16string& key);
void InvalidateReaders(const DatabaseLock& lock, const std::u16string& key) noexcept;

// Reads u32 database handle | u32 trace handle, and refuses them unless they are open and match.
OpenTrace& ReadTrace(Request& request);

// For a request that has no reply and consists of those handles. Null if the trace is not open.
TraceHandles::pointer ReadReleasedTrace(Request& request);

}  // namespace keldrin
