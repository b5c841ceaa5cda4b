#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/editor_fixture.h"

namespace jxhist::test {

inline constexpr std::uint32_t kAllFields = 0xFFFFFFFF;

// Frees a text that the browser has handed out, and returns it as UTF-8.
inline std::string Take(BSTR text) {
  const UniqueBstr owner(text);
  return text != nullptr ? ToUtf8(text) : "(null)";
}

class BrowserFixture : public EditorFixture {
 protected:
  ComPtr<IZeltoBrowserEx> NewBrowser(IUnknown* context = nullptr) const {
    ComPtr<IZeltoBrowser> browser;
    EXPECT_EQ(editor_->CreateBrowser(context, browser.Put()), S_OK);
    return browser.As<IZeltoBrowserEx>();
  }

  // The rest of the listing as "kind name", then " = second name" if there is one. The test's
  // server goes by "srv".
  std::vector<std::string> Entries() const {
    const std::string computer = ToUtf8(proxy_.computer());
    std::vector<std::string> entries;
    for (BrowseItem item; browser_->GetNextItem(kAllFields, &item) == S_OK;) {
      std::string entry = std::to_string(item.kind) + ' ' + Take(item.name);
      if (item.secondName != nullptr) entry += " = " + Take(item.secondName);
      if (const auto at = entry.find(computer); at != std::string::npos) {
        entry.replace(at, computer.size(), "srv");
      }
      entries.push_back(entry);
    }
    return entries;
  }

  std::vector<std::string> List(const std::u16string& folder) const {
    EXPECT_EQ(browser_->SetCurrentFolder(folder.c_str()), S_OK);
    return Entries();
  }

  std::vector<std::string> ListLeaves(const std::u16string& folder) const {
    EXPECT_EQ(browser_->SetCurrentFolderToLeaf(folder.c_str()), S_OK);
    return Entries();
  }

  ComPtr<IZeltoBrowserEx> browser_ = NewBrowser();
};

}  // namespace jxhist::test
