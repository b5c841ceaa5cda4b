#include "VQComponents/vqcom/vqcore/module.h"

namespace jxhist {

VQModule& VQModule::Instance() {
  static VQModule instance;
  return instance;
}

void VQModule::SetClassCreator(void* creator) {
  lock_.Lock();
  class_creator_ = creator;
  lock_.Unlock();
}

}  // namespace jxhist
