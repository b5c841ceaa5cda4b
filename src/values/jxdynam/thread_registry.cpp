#include "values/jxdynam/thread_registry.h"

#include <set>

#include "platform/critical_section.h"

namespace jxhist {
namespace {

struct ThreadRegistry {
  CriticalSection lock;
  // The system may give a joined thread's handle to a new thread before the old one is taken out.
  std::multiset<ThreadHandle> handles GUARDED_BY(lock);
};

// Never destroyed, because a worker may be stopped while the process exits.
ThreadRegistry& Registry() {
  static auto* const registry = new ThreadRegistry;
  return *registry;
}

}  // namespace

void RegisterThreadHandle(ThreadHandle handle) {
  ThreadRegistry& registry = Registry();
  const ScopedLock lock(registry.lock);
  registry.handles.insert(handle);
}

void UnregisterThreadHandle(ThreadHandle handle, std::thread::id /*id*/) {
  ThreadRegistry& registry = Registry();
  const ScopedLock lock(registry.lock);
  registry.handles.extract(handle);
}

std::size_t RegisteredThreadCount() {
  ThreadRegistry& registry = Registry();
  const ScopedLock lock(registry.lock);
  return registry.handles.size();
}

}  // namespace jxhist
