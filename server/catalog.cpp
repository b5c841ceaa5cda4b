#include "server/catalog.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "server/refusal.h"
#include "values/boundary.h"
#include "values/text.h"

namespace keldrin {
namespace {

using jxhist::ScopedLock;

constexpr std::string_view kHandlesFile = "handles";
constexpr std::string_view kDatabaseExtension = ".db";
// Leaves room for the extension, and for the endings of SQLite's own files, in 255 bytes.
constexpr std::size_t kMaxStemLength = 240;

bool StandsForItself(unsigned char c) {
  constexpr unsigned char kFirstNonAscii = 0x80;
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c >= kFirstNonAscii;
}

// The name in lower case and UTF-8, with %XX for whatever could mean something in a path.
std::string FileNameOf(std::u16string_view database) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::u16string lowered(database);
  std::ranges::transform(lowered, lowered.begin(), jxhist::ToLower);

  std::string stem;
  for (const unsigned char c : jxhist::ToUtf8(lowered)) {
    if (StandsForItself(c)) {
      stem += static_cast<char>(c);
    } else {
      stem += {'%', kDigits[c / 16], kDigits[c % 16]};
    }
  }
  Require(!stem.empty() && stem.size() <= kMaxStemLength, kMalformed);
  return stem.append(kDatabaseExtension);
}

std::filesystem::path CreateFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return std::filesystem::absolute(folder);
}

}  // namespace

Catalog::Catalog(const std::filesystem::path& folder, std::chrono::milliseconds keep_unused)
    : folder_(CreateFolder(folder)),
      folder_lock_(folder_),
      handle_source_(folder_ / kHandlesFile),
      databases_(keep_unused) {}

// The databases close after this, and the folder is let go after them.
Catalog::~Catalog() { handles_.clear(); }

std::shared_ptr<Database> Catalog::Open(std::u16string_view name, IfMissing if_missing) {
  return databases_.Open(name, folder_ / FileNameOf(name), if_missing == IfMissing::kCreate);
}

Handle Catalog::AddHandle(std::shared_ptr<Database> database, const Connection& opener) {
  const Handle handle = NewHandle();
  const ScopedLock lock(handles_lock_);
  handles_[handle] = {std::move(database), &opener, ++uses_};
  return handle;
}

std::shared_ptr<Database> Catalog::Find(Handle handle) {
  const ScopedLock lock(handles_lock_);
  const auto found = handles_.find(handle);
  Require(found != handles_.end(), kBadHandle);
  found->second.last_use = ++uses_;
  return found->second.database;
}

void Catalog::Release(Handle handle) {
  {
    std::shared_ptr<Database> database;  // let go of after the lock is left
    const ScopedLock lock(handles_lock_);
    if (auto node = handles_.extract(handle)) database = std::move(node.mapped().database);
  }
  databases_.RemoveUnused();
}

void Catalog::OrphanHandlesOf(const Connection& opener) {
  std::vector<std::pair<std::uint64_t, Handle>> orphans;
  {
    const ScopedLock lock(handles_lock_);
    for (auto& [handle, entry] : handles_) {
      if (entry.opener == &opener) entry.opener = nullptr;
      if (entry.opener == nullptr) orphans.emplace_back(entry.last_use, handle);
    }
  }
  std::ranges::sort(orphans, std::greater());
  for (std::size_t i = kMaxOrphans; i < orphans.size(); ++i) Release(orphans[i].second);
}

}  // namespace keldrin
