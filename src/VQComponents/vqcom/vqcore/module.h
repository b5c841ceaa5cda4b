#pragma once

#include <cstdint>

#include "VQComponents/vqcom/vqcore/mutex.h"

namespace jxhist {

// The library as a host of components sees it. There is one in a process.
class VQModule {
 public:
  static constexpr std::int16_t kNumber = 378;

  static VQModule& Instance();

  void SetClassCreator(void* creator) EXCLUDES(lock_);

 private:
  VQModule() = default;

  CVQMutex lock_;
  void* class_creator_ GUARDED_BY(lock_) = nullptr;
};

}  // namespace jxhist
