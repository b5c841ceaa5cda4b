#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "admin/browse/folder_entry.h"
#include "admin/editor/editor.h"
#include "jxhist/browser.h"
#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"

namespace jxhist {

// Holds one listing, and hands its entries out one by one. Create it with CreateObject.
class ZeltoBrowser final : public Implements<IZeltoBrowserEx, IZeltoBrowser> {
 public:
  // `editor` lives as long as `owner`. `context` is the application's, and may be null.
  HRESULT Initialize(IUnknown* context, IUnknown* owner, Editor& editor);

  HRESULT SetCurrentFolder(const char16_t* path) override;
  HRESULT GetCurrentFolder(BSTR* path) override;
  HRESULT GetNextItem(std::uint32_t selection, BrowseItem* item) override;
  HRESULT SetCurrentFolderToLeaf(const char16_t* path) override;

 private:
  void ClearItems();

  ComPtr<IUnknown> context_;
  ComPtr<IUnknown> owner_;
  Editor* editor_ = nullptr;

  std::u16string current_folder_;
  // False while the items are a leaf listing, or are empty because of a failure.
  bool lists_current_folder_ = false;
  Listing items_;
  std::size_t next_ = 0;
};

}  // namespace jxhist
