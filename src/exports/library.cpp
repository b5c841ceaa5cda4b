#include <memory>

#include "connection/lifetime.h"
#include "connection/master_base.h"
#include "jxhist/jxhist.h"
#include "traces/cache/page_cache.h"
#include "values/boundary.h"
#include "values/exception.h"

namespace jxhist {
namespace {

// What applications build in their own memory has the layout that they were promised.
static_assert(sizeof(IID) == 16);

class LibraryMasterFactory final : public MasterFactory {
 public:
  // No exported object asks for a connection, so there is no kind of master to create.
  ComPtr<MasterBase> CreateMaster(MasterManager& /*manager*/, const MasterKey& /*key*/) override {
    throw Exception("CreateMaster", E_NOTIMPL);
  }

 private:
  PageCache page_cache_;
};

}  // namespace

void ZeltoTraceStartup() noexcept {
  IgnoreExceptions([] { StartLibrary([] { return std::make_unique<LibraryMasterFactory>(); }); });
}

void ZeltoTraceCleanup() noexcept { StopLibrary(); }

}  // namespace jxhist
