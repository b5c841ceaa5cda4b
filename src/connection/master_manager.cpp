/*
 * Finds or creates the master of a key, counts the references to it and runs the threads' passes
 * over the masters. Counts and registry entries change together under `first_lock_`, so a master
 * found in the registry is never one that is being destroyed. A pass collects references under
 * that lock and visits the masters after letting go of it, so a visit may take locks or destroy a
 * master.
 */
#include "connection/master_manager.h"

#include <array>
#include <utility>

#include "connection/stages/stage_pipeline.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

// Visits each master and lets go of it at once. One that throws keeps no other from its turn.
template <typename Visit>
void VisitEach(std::vector<ComPtr<MasterBase>> masters, Visit visit) {
  for (ComPtr<MasterBase>& master : masters) {
    IgnoreExceptions([&] { visit(*master); });
    master.Reset();
  }
}

}  // namespace

MasterManager::MasterManager(KeldrinSocketManager& sockets, MasterFactory& factory)
    : sockets_(sockets), factory_(factory), stages_(std::make_unique<StagePipeline>(*this)) {
  try {
    for (JxThread* thread : Threads()) thread->Start();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the threads already started are ended
    // here. Stop also reaches those that never started.
    StopThreads();
    throw;
  }
}

MasterManager::~MasterManager() { StopThreads(); }

std::array<JxThread*, 4> MasterManager::Threads() {
  return {&logging_thread_, &connect_thread_, &notify_thread_, &read_thread_};
}

void MasterManager::StopThreads() {
  for (JxThread* thread : Threads()) thread->Stop();
}

MasterRegistry& MasterManager::RegistryOf(MasterKind kind) {
  return kind == MasterKind::kTrace ? trace_masters_ : event_masters_;
}

ComPtr<MasterBase> MasterManager::GetPageMaster(MasterKey key, bool& is_new) {
  key.kind = MasterKind::kTrace;
  return GetMaster(key, is_new);
}

ComPtr<MasterBase> MasterManager::GetEventMaster(MasterKey key, bool& is_new) {
  key.kind = MasterKind::kEvents;
  return GetMaster(key, is_new);
}

ComPtr<MasterBase> MasterManager::GetMaster(const MasterKey& key, bool& is_new) {
  MasterOrder order(key);
  // Declared before the locks, so that a failure destroys it outside them.
  ComPtr<MasterBase> master;
  // `first_lock_` is free while the factory runs, so it is this lock that makes a second caller
  // with the same key wait and then find the first one's master.
  const ScopedLock creating(registry_lock_);
  master = FindMaster(key.kind, order);
  is_new = !master;
  if (is_new) {
    master = factory_.CreateMaster(*this, key);
    notify_queue_.Add(*master);
    const ScopedLock lock(first_lock_);
    // If this throws, `entry_` stays empty, and the release of `master` takes it off the notify
    // queue and erases nothing.
    master->entry_ = RegistryOf(key.kind).emplace(std::move(order), master.get()).first;
  }
  return master;
}

ComPtr<MasterBase> MasterManager::FindMaster(MasterKind kind, const MasterOrder& order) {
  const ScopedLock lock(first_lock_);
  const MasterRegistry& registry = RegistryOf(kind);
  const auto found = registry.find(order);
  return ComPtr(found != registry.end() ? found->second : nullptr);
}

void MasterManager::EraseMaster(MasterBase& master) {
  const ScopedLock lock(first_lock_);
  // Erases by iterator, and just once. Otherwise the last Release of a master that was erased
  // earlier could remove the newer master of the same key.
  if (const auto entry = std::exchange(master.entry_, std::nullopt)) {
    RegistryOf(master.key().kind).erase(*entry);
  }
}

std::uint32_t MasterManager::HoldMaster(MasterBase& master) {
  const ScopedLock lock(first_lock_);
  return ++master.references_;
}

std::uint32_t MasterManager::ReleaseMaster(MasterBase& master) {
  const ScopedLock lock(first_lock_);
  if (--master.references_ == 0) {
    notify_queue_.Remove(master);
    // Takes `first_lock_` a second time on this thread, so the lock must be re-entrant.
    EraseMaster(master);
  }
  return master.references_;
}

template <typename Predicate>
std::vector<ComPtr<MasterBase>> MasterManager::Collect(MasterKind kind, Predicate is_wanted) {
  // Declared before the lock, so that if the vector cannot grow, the references already taken are
  // dropped outside it.
  std::vector<ComPtr<MasterBase>> masters;
  const ScopedLock lock(first_lock_);
  for (const auto& [order, master] : RegistryOf(kind)) {
    if (is_wanted(*master)) masters.emplace_back(master);
  }
  return masters;
}

void MasterManager::FlushLoggers(bool fast) {
  const auto is_due = [fast](const MasterBase& master) {
    return !fast || master.WantsRegularFlush();
  };
  for (const MasterKind kind : {MasterKind::kTrace, MasterKind::kEvents}) {
    VisitEach(Collect(kind, is_due), [](MasterBase& master) { master.Flush(); });
  }
}

bool MasterManager::ServeReadRequests() {
  const auto has_reads = [](const MasterBase& master) { return master.HasReadRequests(); };
  bool more = false;
  // The call stands before `||`, so that each collected master gets its turn even once `more` is
  // true.
  VisitEach(Collect(MasterKind::kTrace, has_reads),
            [&more](MasterBase& master) { more = master.ServeReadRequest() || more; });
  return more;
}

void MasterManager::NotifyMaster(MasterBase& master) {
  notify_queue_.Push(master);
  notify_thread_.Wake();
}

ComPtr<MasterBase> MasterManager::PopNotifiedMaster() {
  const ScopedLock lock(first_lock_);
  return notify_queue_.Pop();
}

bool MasterManager::ServeNotifiedMaster() {
  const ComPtr<MasterBase> master = PopNotifiedMaster();
  if (!master) return false;
  master->ProcessQueuedMessages();
  return true;
}

}  // namespace jxhist
