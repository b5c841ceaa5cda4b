#include "server/handle_source.h"

namespace keldrin {
namespace {

// So many handles are recorded as used before the first of them is given out.
constexpr std::uint64_t kBlockSize = 16'384;

}  // namespace

HandleSource::HandleSource(const std::filesystem::path& file) : store_(file) {
  // The exclusive lock keeps a second server out of the folder, whose writers this one cannot see.
  store_.RunScript(R"(
    PRAGMA locking_mode = EXCLUSIVE;
    CREATE TABLE IF NOT EXISTS handles (id INTEGER PRIMARY KEY, reserved INTEGER NOT NULL);
  )");
  if (Rows rows = store_.Query("SELECT reserved FROM handles"); rows.Next()) {
    last_ = rows.Integer<std::uint64_t>(0);
  }
  ReserveBlock();
}

Handle HandleSource::Next() {
  const jxhist::ScopedLock lock(lock_);
  do {
    if (last_ == reserved_) ReserveBlock();
  } while (static_cast<Handle>(++last_) == 0);
  return static_cast<Handle>(last_);
}

void HandleSource::ReserveBlock() {
  store_.Run("REPLACE INTO handles VALUES (1, ?)", last_ + kBlockSize);
  reserved_ = last_ + kBlockSize;
}

}  // namespace keldrin
