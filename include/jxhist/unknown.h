#pragma once

#include <array>
#include <cstdint>

#include "jxhist/result.h"

namespace jxhist {

/// The 16 bytes that identify an interface. Each interface states its own as `kIid`.
struct IID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::array<std::uint8_t, 8> data4;

  friend constexpr bool operator==(const IID&, const IID&) = default;
};

/// The root of every interface. An object lives for as long as references to it are held; ComPtr
/// holds one. All three calls may be made from any thread.
class IUnknown {
 public:
  static constexpr IID kIid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

  /// Stores the object's interface `iid` in `*object`, with a reference that the caller owns.
  /// Stores null and returns E_NOINTERFACE if the object has no such interface.
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;

  /// Takes a reference and returns the new count.
  virtual std::uint32_t AddRef() = 0;

  /// Gives a reference back and returns the new count. At zero the object is gone.
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

}  // namespace jxhist
