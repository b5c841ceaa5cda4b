#include "vq/rpx/osdep/icu_functions.h"

#include <cstddef>

#include "platform/settings.h"
#include "vq/rpx/exception/exception.h"

// ICU's headers define each function's name as a macro that adds the version suffix.
#define JXHIST_QUOTE(text) #text
#define JXHIST_ICU_NAME(function) JXHIST_QUOTE(function)

namespace vq::rpx::osdep {
namespace {

constexpr const char* kRegistryKey = R"(Software\Vendral\Common\RPX Shared)";
constexpr const char* kDataLibrary = "libicudata.so." U_ICU_VERSION_SHORT;
constexpr const char* kCommonLibrary = "libicuuc.so." U_ICU_VERSION_SHORT;
// With the terminator.
constexpr std::size_t kMaxPath = 260;

SharedLibrary Load(const std::string& path) {
  return path.size() < kMaxPath ? SharedLibrary(path.c_str()) : SharedLibrary();
}

template <typename Function>
void Resolve(const SharedLibrary& library, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(library.GetSymbol(name, /*optional=*/false));
}

}  // namespace

IcuFunctions::IcuFunctions() {
  if (!LoadLibraries()) exception::ThrowLibraryNotLoaded();
  Resolve(common_, JXHIST_ICU_NAME(ucnv_setToUCallBack), set_to_u_callback);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_open), open);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_close), close);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_cbToUWriteUChars), write_uchars);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_toUChars), to_uchars);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_getMinCharSize), get_min_char_size);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_cbFromUWriteBytes), write_bytes);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_setFromUCallBack), set_from_u_callback);
  Resolve(common_, JXHIST_ICU_NAME(ucnv_fromUChars), from_uchars);
  Resolve(common_, JXHIST_ICU_NAME(u_strFromWCS), str_from_wcs);
  Resolve(common_, JXHIST_ICU_NAME(u_strToWCS), str_to_wcs);
}

bool IcuFunctions::LoadLibraries() {
  const auto folder = jxhist::ReadRegistryString(kRegistryKey, "icuDir");
  return (folder && LoadFrom(*folder + '/')) || LoadFrom("");
}

bool IcuFunctions::LoadFrom(const std::string& prefix) {
  SharedLibrary data = Load(prefix + kDataLibrary);
  if (!data.IsLoaded()) return false;
  SharedLibrary common = Load(prefix + kCommonLibrary);
  if (!common.IsLoaded()) return false;
  data_.Swap(data);
  common_.Swap(common);
  return true;
}

}  // namespace vq::rpx::osdep
