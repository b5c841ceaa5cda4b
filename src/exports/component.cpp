/*
 * Answers a query for the module number and passes a class creator to the VQModule instance.
 */
#include "jxhist/component.h"

#include "VQComponents/vqcom/vqcore/module.h"

namespace jxhist {

HRESULT VQGetModuleInfo(std::int32_t selector, std::int32_t* value) noexcept {
  // The selector is checked first, so a wrong one gives E_FAIL even with a null value.
  if (selector != kModuleInfoNumber) return E_FAIL;
  if (value == nullptr) return E_INVALIDARG;
  *value = VQModule::kNumber;
  return S_OK;
}

HRESULT VQSetGwClassCreator(void* creator) noexcept {
  VQModule::Instance().SetClassCreator(creator);
  return S_OK;
}

}  // namespace jxhist
