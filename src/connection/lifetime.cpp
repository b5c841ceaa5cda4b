#include "connection/lifetime.h"

#include <cstdint>
#include <utility>

#include "connection/keldrin_socket_manager.h"
#include "connection/library_ref.h"
#include "connection/master_manager.h"
#include "platform/event.h"
#include "platform/library_locks.h"
#include "values/exception.h"
#include "values/jxdynam/formats.h"

namespace jxhist {

// What exists from the first start-up to the last clean-up. Each member may use those before it.
struct GlobalObjects {
  explicit GlobalObjects(const MakeMasterFactory& make_factory)
      : factory(make_factory()), masters(sockets, *factory) {}

  Event all_released;
  KeldrinFormats formats;
  KeldrinSocketManager sockets;
  const std::unique_ptr<MasterFactory> factory;
  MasterManager masters;
};

namespace {

std::uint32_t start_count GUARDED_BY(StartupLock) = 0;
// One for each LibraryRef, and one for all the start-ups together.
std::uint32_t user_count GUARDED_BY(GlobalsLock) = 0;
// Null while that count is zero. It is a plain pointer so that a process which exits without a
// clean-up does not destroy the objects under their running threads.
GlobalObjects* global_objects GUARDED_BY(GlobalsLock) = nullptr;

GlobalObjects& AddLibraryRef() {
  const ScopedLock lock(GlobalsLock);
  if (global_objects == nullptr) throw Exception("AddLibraryRef", E_UNEXPECTED);
  ++user_count;
  return *global_objects;
}

void ReleaseLibraryRef() {
  const ScopedLock lock(GlobalsLock);
  if (--user_count == 0) std::exchange(global_objects, nullptr)->all_released.Set();
}

// Gives up the reference of the start-ups, and hands over the objects once nobody else has one.
std::unique_ptr<GlobalObjects> AwaitLastUser() {
  std::unique_ptr<GlobalObjects> objects;
  {
    const ScopedLock lock(GlobalsLock);
    objects.reset(global_objects);
  }
  ReleaseLibraryRef();
  objects->all_released.Wait();
  return objects;
}

}  // namespace

void StartLibrary(const MakeMasterFactory& make_factory) {
  const ScopedLock starting(StartupLock);
  if (start_count == 0) {
    auto objects = std::make_unique<GlobalObjects>(make_factory);
    const ScopedLock lock(GlobalsLock);
    global_objects = objects.release();
    user_count = 1;
  }
  ++start_count;
}

void StopLibrary() {
  const ScopedLock stopping(StartupLock);
  if (start_count == 0) return;
  if (--start_count > 0) return;
  // The threads are joined outside GlobalsLock, which one of them may be about to take.
  AwaitLastUser().reset();
}

LibraryRef::LibraryRef() : objects_(AddLibraryRef()) {}

LibraryRef::~LibraryRef() { ReleaseLibraryRef(); }

MasterManager& LibraryRef::masters() const { return objects_.masters; }

KeldrinSocketManager& LibraryRef::sockets() const { return objects_.sockets; }

}  // namespace jxhist
