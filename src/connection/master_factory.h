#pragma once

#include "connection/master_key.h"
#include "jxhist/com_ptr.h"

namespace jxhist {

class MasterBase;
class MasterManager;

// Creates the masters, whose classes lie in the layers above, and owns what they share. It outlives
// all of them.
class MasterFactory {
 public:
  virtual ~MasterFactory() = default;

  // A new master of the key's kind, never null. Sends nothing and runs no application code.
  virtual ComPtr<MasterBase> CreateMaster(MasterManager& manager, const MasterKey& key) = 0;
};

}  // namespace jxhist
