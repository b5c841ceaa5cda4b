#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "VQComponents/vqcom/include/vqcom/vqbuffer.h"
#include "values/boundary.h"

namespace jxhist {

// Each byte becomes the unit of the same value, as in the C locale. No code page is involved.
std::u16string WidenBytes(std::string_view text);

// What the two string objects share. The count starts at zero: a string is either an ordinary
// object to which nobody takes a reference, or lives on the heap until its last Release.
template <typename Interface, typename Char>
class VQString : public Interface {
 public:
  // Takes no reference. An unknown interface gives E_NOTIMPL.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    const bool known = iid == IUnknown::kIid || iid == kStringIid;
    *object = known ? static_cast<Interface*>(this) : nullptr;
    return known ? S_OK : E_NOTIMPL;
  }

  std::uint32_t AddRef() override { return ++references_; }

  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  const Char* GetData() override { return text_.c_str(); }
  std::int32_t GetLength() override { return static_cast<std::int32_t>(text_.size()); }
  Char* GetWritableData() override { return text_.data(); }

  // New characters are zero.
  HRESULT SetLength(std::int32_t length, bool /*flag*/) override {
    return NoThrow([&] {
      text_.resize(length);
      return S_OK;
    });
  }

  std::basic_string_view<Char> view() const { return text_; }

 protected:
  explicit VQString(std::basic_string<Char> text) : text_(std::move(text)) {}
  virtual ~VQString() = default;

 private:
  std::basic_string<Char> text_;
  std::atomic<std::uint32_t> references_ = 0;
};

// A narrow string that owns its characters. Null reads as the empty text.
class CVQStr final : public VQString<IVQStr, char> {
 public:
  explicit CVQStr(const char* text = "");
  explicit CVQStr(IVQStr* other);
};

// A wide string that owns its units. Null reads as the empty text.
class CVQWStr final : public VQString<IVQWStr, char16_t> {
 public:
  explicit CVQWStr(const char* text = "");
};

// A read-only view of a terminated text, for passing a name to a call. It lives on the stack and
// counts no references.
class CVQCStr final : public IVQStr {
 public:
  explicit CVQCStr(const char* text) : text_(text != nullptr ? text : "") {}

  HRESULT QueryInterface(const IID& iid, void** object) override;
  std::uint32_t AddRef() override { return 0; }
  std::uint32_t Release() override { return 0; }

  const char* GetData() override { return text_.data(); }
  std::int32_t GetLength() override { return static_cast<std::int32_t>(text_.size()); }
  char* GetWritableData() override { return nullptr; }
  HRESULT SetLength(std::int32_t /*length*/, bool /*flag*/) override { return E_FAIL; }

 private:
  std::string_view text_;
};

// The characters of `text`, until it is next changed.
inline std::string_view View(IVQStr& text) {
  const auto characters = BufferContents(text);
  return {characters.data(), characters.size()};
}

}  // namespace jxhist
