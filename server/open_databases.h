#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/critical_section.h"
#include "server/database.h"

namespace keldrin {

// The databases of a folder that are open. Any thread may use it.
//
// Closing a database moves what its log holds into its file, and a user who opens the file
// meanwhile waits for that. So a database that its last user has let go of stays open for a
// while, in case a user comes back, as one who logs and then reads does; meanwhile its log moves
// into the file in the background, so that closing it in the end costs little. A thread of its own
// closes it once it has stayed unused for long enough. The caches of all the open databases, of
// this folder and of any other, share one bound on their memory.
class OpenDatabases {
 public:
  explicit OpenDatabases(std::chrono::milliseconds keep_unused);
  // Closes every database. Nobody holds one any more.
  ~OpenDatabases();

  OpenDatabases(const OpenDatabases&) = delete;
  OpenDatabases& operator=(const OpenDatabases&) = delete;

  // The one Database of `file`, which stays open for as long as somebody holds it. Creates the file
  // if it is missing and `create` is set, and else refuses it.
  std::shared_ptr<Database> Open(std::u16string_view name, const std::filesystem::path& file,
                                 bool create);

  // For a database that was emptied: its file goes once nobody holds it, unless somebody has stored
  // something in it by then.
  void RemoveWhenUnused(std::shared_ptr<Database> database);
  // Removes those of them that nobody holds.
  void RemoveUnused() noexcept;

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  struct Entry {
    std::shared_ptr<Database> database;  // keeps it open
    // What its users hold: the same database, with a deleter that tells of its last release.
    std::weak_ptr<Database> users;
    // Set while nobody holds it.
    std::optional<TimePoint> unused_since;
  };

  std::shared_ptr<Database> Lend(const std::filesystem::path& file, Entry& entry) REQUIRES(lock_);
  void OnUnused(const std::filesystem::path& file) noexcept;
  void RemoveIfEmpty(std::shared_ptr<Database> database);
  // Those that have been unused for long enough, taken out of the table. Nothing once a stop is
  // requested. If it throws, the table is as it was.
  std::vector<std::shared_ptr<Database>> WaitForExpired(const std::stop_token& stop);
  // The `count` that have been unused for long enough at `now`. If it throws, the table is as it
  // was.
  std::vector<std::shared_ptr<Database>> TakeExpired(TimePoint now, std::size_t count)
      REQUIRES(lock_);
  void CloseExpired(const std::stop_token& stop);
  void PauseAfterFailure(const std::stop_token& stop);

  static constexpr std::chrono::milliseconds kPauseAfterFailure{100};

  const std::chrono::milliseconds keep_unused_;

  // Opening a file is slow, so it has a lock apart from the one that every request takes.
  jxhist::CriticalSection lock_;
  jxhist::Condition changed_;
  std::map<std::filesystem::path, Entry> entries_ GUARDED_BY(lock_);
  // Their deleters use the members above.
  std::set<std::shared_ptr<Database>> emptied_ GUARDED_BY(lock_);
  std::jthread closer_;  // last, so that it is joined first
};

}  // namespace keldrin
