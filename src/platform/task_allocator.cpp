/*
 * Serves the task allocator from the C heap through one static object. Reference counting is a
 * formality: AddRef and Release always answer 1 and destroy nothing.
 */
#include "platform/task_allocator.h"

#include <cstdlib>

namespace jxhist {
namespace {

class TaskAllocator final : public IMalloc {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    *object = iid == IUnknown::kIid || iid == kIid ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }

  void* Alloc(std::size_t size) override { return std::malloc(size); }
  void* Realloc(void* block, std::size_t size) override { return std::realloc(block, size); }
  void Free(void* block) override { std::free(block); }
};

// constinit lets other static initializers allocate from it, whatever their order.
constinit TaskAllocator task_allocator;

}  // namespace

IMalloc& CoGetMalloc() { return task_allocator; }

}  // namespace jxhist
