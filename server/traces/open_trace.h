#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "server/connection.h"
#include "server/database.h"
#include "server/request.h"

namespace keldrin {

class OpenTrace;

// Who has one trace open, on any connection.
struct TraceUsers {
  std::set<OpenTrace*> all;
  OpenTrace* writer = nullptr;
};

// The state of a database: the users of its open traces, by TraceKey.
using TraceUsersByKey = std::map<std::u16string, TraceUsers>;

// What a trace handle stands for: one client's use of a trace, which need not be stored yet. It
// belongs to its connection; other threads reach it through TraceUsers, under the database's lock.
class OpenTrace {
 public:
  // `name` is valid.
  OpenTrace(Connection& connection, std::shared_ptr<Database> database, std::u16string name);
  ~OpenTrace();

  OpenTrace(const OpenTrace&) = delete;
  OpenTrace& operator=(const OpenTrace&) = delete;

  Connection& connection() const { return connection_; }
  Database& database() const { return *database_; }
  const std::u16string& name() const { return name_; }
  const std::u16string& key() const { return key_; }

  TraceUsers& users(const DatabaseLock& lock) const { return lock.state<TraceUsersByKey>()[key_]; }

  // Makes this the trace's one writer, until it is destroyed. False if another receiver is that.
  bool ClaimWriter(const DatabaseLock& lock, ReceiverId receiver);

 private:
  Connection& connection_;
  const std::shared_ptr<Database> database_;
  const std::u16string name_;
  const std::u16string key_;
  ReceiverId receiver_ = 0;  // guarded by the database's lock
};

// The state of a connection: its open traces.
using TraceHandles = std::unordered_map<Handle, OpenTrace>;

}  // namespace keldrin
