#pragma once

#include <cstdint>

#include "jxhist/bstr.h"
#include "jxhist/unknown.h"

// Walks the folders of one database; docs/tables.md says how they are made and what they list. A
// browser comes from IKeldrinEdit2::CreateBrowser. One thread uses it at a time, and choosing a
// folder is an operation of that editor, with the failures that any of them has.

namespace jxhist {

/// One entry of a folder. The server decides which fields hold a value, and what they mean.
struct BrowseItem {
  /// The bits of `mask`, each for the field of its name.
  static constexpr std::uint32_t kName = 0x1;
  static constexpr std::uint32_t kCode = 0x2;
  static constexpr std::uint32_t kNumber = 0x4;
  static constexpr std::uint32_t kWord1 = 0x8;
  static constexpr std::uint32_t kSecondName = 0x10;
  static constexpr std::uint32_t kWord2 = 0x20;
  static constexpr std::uint32_t kWord3 = 0x40;
  static constexpr std::uint32_t kKind = 0x80;
  static constexpr std::uint32_t kValue1 = 0x200;
  static constexpr std::uint32_t kValue2 = 0x400;
  static constexpr std::uint32_t kValue3 = 0x800;
  static constexpr std::uint32_t kThirdName = 0x1000;
  static constexpr std::uint32_t kWord4 = 0x2000;

  /// The `kind` of an entry that stands for one ID of an ID trace.
  static constexpr std::uint16_t kIdKind = 24;

  std::uint32_t mask = 0;
  BSTR name = nullptr;
  /// Padded with zeros, and not terminated if it has all three characters.
  char16_t code[3] = {};
  std::uint32_t number = 0;
  std::uint16_t word1 = 0;
  std::uint16_t kind = 0;
  BSTR secondName = nullptr;
  std::uint16_t word2 = 0;
  std::uint16_t word3 = 0;
  std::uint64_t value1 = 0;
  std::uint64_t value2 = 0;
  std::uint64_t value3 = 0;
  BSTR thirdName = nullptr;
  std::uint16_t word4 = 0;
};

/// Lists one folder at a time.
class IZeltoBrowser : public IUnknown {
 public:
  static constexpr IID kIid{
      0xFC915097, 0xFF74, 0x11D0, {0x8D, 0xA6, 0x00, 0x00, 0xC0, 0xFB, 0x83, 0xD0}};

  /// Lists the folder and makes it the current one. Choosing the folder that is listed, in any
  /// case, only goes back to its first entry. A failure leaves an empty listing and the earlier
  /// current folder. E_INVALIDARG for a null or empty path.
  ///
  /// An ID trace is read whole, and lists its IDs. One that is empty, refused or malformed lists
  /// none, which is no failure. The editor's Cancel ends a long wait for it to open, with E_ABORT.
  virtual HRESULT SetCurrentFolder(const char16_t* path) = 0;

  /// Stores a BSTR that the caller frees. E_FAIL if no folder has been current yet.
  virtual HRESULT GetCurrentFolder(BSTR* path) = 0;

  /// Stores those fields of the next entry that it has and that the bits of `selection` ask for,
  /// and their bits in `mask`. The caller frees the names. Of the other fields, `name`,
  /// `secondName` and `code[0]` become zero and the rest stay as they were.
  ///
  /// E_FAIL after the last entry. No failure changes `*item`.
  virtual HRESULT GetNextItem(std::uint32_t selection, BrowseItem* item) = 0;

 protected:
  ~IZeltoBrowser() = default;
};

/// Adds listings of whole trees. Every browser answers to it.
class IZeltoBrowserEx : public IZeltoBrowser {
 public:
  static constexpr IID kIid{
      0x268DD662, 0xCBDA, 0x11D4, {0x87, 0x6B, 0x00, 0x50, 0x04, 0x9B, 0x8E, 0x5D}};

  /// Lists every trace at or below the folder, with the IDs of an ID trace in its place; one that
  /// is empty, refused or malformed is listed itself. The current folder does not change.
  virtual HRESULT SetCurrentFolderToLeaf(const char16_t* path) = 0;

 protected:
  ~IZeltoBrowserEx() = default;
};

}  // namespace jxhist
