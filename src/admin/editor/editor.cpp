#include "admin/editor/editor.h"

#include <cstdint>

namespace jxhist {
namespace {

constexpr std::int32_t kFirstAdminVersion = 2;

std::u16string WithName(std::u16string_view text, std::u16string_view name) {
  constexpr std::u16string_view kPlace = u"%s";
  return std::u16string(text).replace(text.find(kPlace), kPlace.size(), name);
}

}  // namespace

HRESULT Editor::CheckServerVersion(std::u16string_view server, std::u16string_view not_supported) {
  const auto refuse = [this](HRESULT result, const std::u16string& description) {
    progress_.ReportProgress(0, 1, description, ProgressState::kFailed);
    return result;
  };

  std::int32_t version = 0;
  const HRESULT result = transport_.GetServerVersion(server, version);
  if (result == ZELTO_E_DISCONNECTED) {
    return refuse(result, WithName(u"Keldrin database on %s is disconnected.", server));
  }
  if (result != S_OK) {
    return refuse(result, u"Unknown error (0x" + ResultDigits(result) + u").");
  }
  if (version < kFirstAdminVersion) {
    return refuse(ZELTO_E_NOT_SUPPORTED, WithName(not_supported, server));
  }
  return S_OK;
}

}  // namespace jxhist
