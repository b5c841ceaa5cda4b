#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <string>

#include "vq/rpx/osdep/shared_library.h"

namespace vq::rpx::osdep {

// The entry points of ICU, and the libraries that they live in.
class IcuFunctions {
 public:
  // Throws LibraryNotLoaded if ICU is missing, and WinError if it lacks an entry point.
  IcuFunctions();

  decltype(&ucnv_open) open = nullptr;
  decltype(&ucnv_close) close = nullptr;
  decltype(&ucnv_setToUCallBack) set_to_u_callback = nullptr;
  decltype(&ucnv_cbToUWriteUChars) write_uchars = nullptr;
  decltype(&ucnv_toUChars) to_uchars = nullptr;
  decltype(&ucnv_getMinCharSize) get_min_char_size = nullptr;
  decltype(&ucnv_cbFromUWriteBytes) write_bytes = nullptr;
  decltype(&ucnv_setFromUCallBack) set_from_u_callback = nullptr;
  decltype(&ucnv_fromUChars) from_uchars = nullptr;
  decltype(&u_strFromWCS) str_from_wcs = nullptr;
  decltype(&u_strToWCS) str_to_wcs = nullptr;

 private:
  // Looks in the configured folder, then along the normal library search.
  bool LoadLibraries();
  // Keeps both libraries or neither. `prefix` goes in front of their file names.
  bool LoadFrom(const std::string& prefix);

  // The common library uses the data library, so it is unloaded first.
  SharedLibrary data_;
  SharedLibrary common_;
};

}  // namespace vq::rpx::osdep
