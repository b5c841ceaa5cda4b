#include "admin/browse/zelto_browser.h"

#include "admin/browse/folders.h"
#include "values/boundary.h"
#include "values/text.h"

namespace jxhist {

HRESULT ZeltoBrowser::Initialize(IUnknown* context, IUnknown* owner, Editor& editor) {
  context_ = ComPtr(context);
  owner_ = ComPtr(owner);
  editor_ = &editor;
  return S_OK;
}

HRESULT ZeltoBrowser::SetCurrentFolder(const char16_t* path) {
  if (lists_current_folder_ && EqualNoCase(View(path), current_folder_)) {
    next_ = 0;
    return S_OK;
  }
  ClearItems();
  return NoThrow([&] {
    std::u16string folder(View(path));
    const HRESULT result = jxhist::SetCurrentFolder(*editor_, folder, items_);
    if (Failed(result)) return result;
    current_folder_.swap(folder);
    lists_current_folder_ = true;
    return result;
  });
}

HRESULT ZeltoBrowser::GetCurrentFolder(BSTR* path) {
  if (path == nullptr) return E_INVALIDARG;
  if (current_folder_.empty()) return E_FAIL;
  *path = SysAllocString(current_folder_.c_str());
  return *path != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ZeltoBrowser::GetNextItem(std::uint32_t selection, BrowseItem* item) {
  if (item == nullptr) return E_INVALIDARG;
  if (next_ == items_.size()) return E_FAIL;
  return NoThrow([&] {
    items_[next_].CopyTo(selection, *item);
    ++next_;
    return S_OK;
  });
}

HRESULT ZeltoBrowser::SetCurrentFolderToLeaf(const char16_t* path) {
  ClearItems();
  return NoThrow([&] { return jxhist::SetCurrentFolderToLeaf(*editor_, View(path), items_); });
}

void ZeltoBrowser::ClearItems() {
  lists_current_folder_ = false;
  items_.clear();
  next_ = 0;
}

}  // namespace jxhist
