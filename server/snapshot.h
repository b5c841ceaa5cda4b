#pragma once

#include <filesystem>
#include <memory>

#include "server/checkpointer.h"
#include "server/store.h"

namespace keldrin {

// What a file held when this was taken, for a reader on any thread, whatever is committed
// afterwards. The log keeps what it sees, so no checkpoint moves past it; its end tells the
// file's Checkpointer, which outlives it, to move the rest.
class Snapshot {
 public:
  Snapshot(const std::filesystem::path& file, Checkpointer& checkpointer)
      : checkpointer_(checkpointer), store_(Store::Snapshot(file)) {}
  ~Snapshot() {
    store_.reset();
    checkpointer_.AfterReaderEnded();
  }

  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  Store& store() const { return *store_; }

 private:
  Checkpointer& checkpointer_;
  std::unique_ptr<Store> store_;
};

}  // namespace keldrin
