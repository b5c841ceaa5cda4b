#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jxhist/browser.h"
#include "values/byte_reader.h"

namespace jxhist {

// A BrowseItem as the server sent it, code included: the names of `fields` stay null, and are kept
// beside it.
struct FolderEntry {
  // Stores the selected fields, with new BSTRs and with the code up to its first zero. Without
  // memory for them it throws std::bad_alloc and stores nothing.
  void CopyTo(std::uint32_t selection, BrowseItem& item) const;

  BrowseItem fields;
  std::u16string name;
  std::u16string second_name;
  std::u16string third_name;
};

using Listing = std::vector<FolderEntry>;

// Reads the body of a folder reply. One that is malformed fails the reader.
Listing ReadListing(ByteReader& reply);

}  // namespace jxhist
