#include "server/open_databases.h"

#include <algorithm>
#include <string>
#include <utility>

#include "server/refusal.h"
#include "values/boundary.h"

namespace keldrin {

using jxhist::ScopedLock;

OpenDatabases::OpenDatabases(std::chrono::milliseconds keep_unused)
    : keep_unused_(keep_unused),
      closer_([this](const std::stop_token& stop) { CloseExpired(stop); }) {
  Store::BoundAllCaches();
}

OpenDatabases::~OpenDatabases() {
  {
    const ScopedLock lock(lock_);
    closer_.request_stop();
    changed_.NotifyAll();
  }
  closer_.join();
  RemoveUnused();
}

std::shared_ptr<Database> OpenDatabases::Open(std::u16string_view name,
                                              const std::filesystem::path& file, bool create) {
  RemoveUnused();
  const ScopedLock lock(lock_);
  if (const auto found = entries_.find(file); found != entries_.end()) {
    if (auto database = found->second.users.lock()) return database;
    return Lend(file, found->second);
  }
  Require(create || std::filesystem::exists(file), kNotFound);
  auto database = std::make_shared<Database>(std::u16string(name), file);
  return Lend(file, entries_[file] = {.database = std::move(database)});
}

std::shared_ptr<Database> OpenDatabases::Lend(const std::filesystem::path& file, Entry& entry) {
  std::shared_ptr<Database> lent(entry.database.get(),
                                 [this, file](Database* /*database*/) { OnUnused(file); });
  entry.users = lent;
  entry.unused_since.reset();
  return lent;
}

// A user that comes meanwhile finds the database still in the table, with no users, and so is lent
// it again before this can mark it as unused.
void OpenDatabases::OnUnused(const std::filesystem::path& file) noexcept {
  const ScopedLock lock(lock_);
  const auto found = entries_.find(file);
  if (found == entries_.end() || !found->second.users.expired()) return;
  found->second.unused_since = std::chrono::steady_clock::now();
  found->second.database->CheckpointSoon();
  changed_.NotifyAll();
}

void OpenDatabases::RemoveWhenUnused(std::shared_ptr<Database> database) {
  const ScopedLock lock(lock_);
  emptied_.insert(std::move(database));
}

// Only Open lends a database to a new user, so under the lock an unused one stays unused.
void OpenDatabases::RemoveUnused() noexcept {
  const ScopedLock lock(lock_);
  for (auto next = emptied_.begin(); next != emptied_.end();) {
    const auto entry = next++;
    if (entry->use_count() > 1) continue;
    auto node = emptied_.extract(entry);
    jxhist::IgnoreExceptions([&] { RemoveIfEmpty(std::move(node.value())); });
  }
}

// `database` is the last use of it. One that is no longer empty stays open as any other.
void OpenDatabases::RemoveIfEmpty(std::shared_ptr<Database> database) {
  const ScopedLock lock(lock_);
  if (!DatabaseLock(*database).store().IsEmpty()) return;
  const std::filesystem::path file = database->file();
  database.reset();
  entries_.erase(file);
  std::filesystem::remove(file);
}

std::vector<std::shared_ptr<Database>> OpenDatabases::WaitForExpired(const std::stop_token& stop) {
  const ScopedLock lock(lock_);
  while (!stop.stop_requested()) {
    const TimePoint now = std::chrono::steady_clock::now();
    std::optional<TimePoint> next;
    std::size_t expired = 0;
    for (const auto& [file, entry] : entries_) {
      if (!entry.unused_since) continue;
      const TimePoint due = *entry.unused_since + keep_unused_;
      if (due <= now) {
        ++expired;
      } else {
        next = std::min(next.value_or(due), due);
      }
    }
    if (expired > 0) return TakeExpired(now, expired);
    if (next) {
      changed_.WaitUntil(lock_, *next);
    } else {
      changed_.Wait(lock_);
    }
  }
  return {};
}

// Room first, so that a want of memory leaves the table as it was.
std::vector<std::shared_ptr<Database>> OpenDatabases::TakeExpired(TimePoint now,
                                                                  std::size_t count) {
  std::vector<std::shared_ptr<Database>> expired;
  expired.reserve(count);
  std::erase_if(entries_, [&](auto& entry) {
    const std::optional<TimePoint>& since = entry.second.unused_since;
    if (!since || *since + keep_unused_ > now) return false;
    expired.push_back(std::move(entry.second.database));
    return true;
  });
  return expired;
}

// A database closes here, outside the lock, so that opening another does not wait for it. If its
// file is opened again meanwhile, the new Database waits for the close, which has little left to
// do.
void OpenDatabases::CloseExpired(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    const jxhist::HRESULT result = jxhist::NoThrow([&] {
      WaitForExpired(stop);
      return jxhist::S_OK;
    });
    if (jxhist::Failed(result)) PauseAfterFailure(stop);
  }
}

// A pass that failed, for want of memory say, has left its databases in the table, and the next
// tries again a little later rather than at once.
void OpenDatabases::PauseAfterFailure(const std::stop_token& stop) {
  const ScopedLock lock(lock_);
  const TimePoint until = std::chrono::steady_clock::now() + kPauseAfterFailure;
  while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
    changed_.WaitUntil(lock_, until);
  }
}

}  // namespace keldrin
