/*
 * Starts and stops the library, and supplies the factory that picks a master for each key.
 */
#include <memory>

#include "connection/lifetime.h"
#include "events/event_master.h"
#include "jxhist/jxhist.h"
#include "traces/cache/page_cache.h"
#include "traces/channel/page_master.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

// What applications build in their own memory has the layout that they were promised.
static_assert(sizeof(IID) == 16);

class LibraryMasterFactory final : public MasterFactory {
 public:
  ComPtr<MasterBase> CreateMaster(MasterManager& manager, const MasterKey& key) override {
    // Only kEvents gets an EventMaster; every other kind falls through to a PageMaster.
    if (key.kind == MasterKind::kEvents) return ComPtr<MasterBase>(new EventMaster(manager, key));
    return ComPtr<MasterBase>(new PageMaster(manager, key, page_cache_));
  }

 private:
  // The one cache object that is handed to each PageMaster's constructor.
  PageCache page_cache_;
};

}  // namespace

void ZeltoTraceStartup() noexcept {
  // An exception must not leave this noexcept function, or the process would terminate.
  IgnoreExceptions([] { StartLibrary([] { return std::make_unique<LibraryMasterFactory>(); }); });
}

void ZeltoTraceCleanup() noexcept { StopLibrary(); }

}  // namespace jxhist
