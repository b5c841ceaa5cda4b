#pragma once

#include <cstdint>
#include <memory>

#include "jxhist/com_ptr.h"
#include "jxhist/unknown.h"
#include "jxhist/var_data.h"

namespace jxhist {

// The storage object of a value that owns memory. Any number of threads may read one; it is changed
// only by the holder of its single reference.
class VarDataGuts : public IUnknown {
 public:
  virtual bool ToBool() const = 0;
  virtual double ToDouble() const = 0;
  // Below, at or above zero. `other` is of the same kind.
  virtual int Compare(const VarDataGuts& other) const = 0;

 protected:
  ~VarDataGuts() = default;
};

template <typename Char>
class TextGuts : public VarDataGuts {
 public:
  // The narrow and the wide interface differ in the first field only.
  static constexpr IID kIid{sizeof(Char) == 1 ? 0xCC498482 : 0xCC498483,
                            0x9CDC,
                            0x11D1,
                            {0x9A, 0xA3, 0x00, 0x00, 0xC0, 0xFB, 0x83, 0xD0}};

  virtual const Char* Text() const = 0;
  virtual std::uint32_t Length() const = 0;

 protected:
  ~TextGuts() = default;
};

using AnsiGuts = TextGuts<char>;
using UnicodeGuts = TextGuts<char16_t>;

class RawGuts : public VarDataGuts {
 public:
  static constexpr IID kIid{
      0xDFDA5DA0, 0xD895, 0x11D1, {0x86, 0xBF, 0x00, 0xA0, 0x24, 0x6D, 0xF4, 0x48}};

  virtual void Get(const void** data, std::uint32_t* size) const = 0;

 protected:
  ~RawGuts() = default;
};

class CellGuts : public VarDataGuts {
 public:
  static constexpr IID kIid{
      0xB30C0A71, 0x6919, 0x11D2, {0x8C, 0x75, 0x00, 0x60, 0x08, 0xC1, 0x63, 0x37}};

  virtual void Get(std::uint16_t* first, std::uint16_t* second, VarData* nested) const = 0;

 protected:
  ~CellGuts() = default;
};

class VectorGuts : public VarDataGuts {
 public:
  static constexpr IID kIid{
      0xCC498481, 0x9CDC, 0x11D1, {0x9A, 0xA3, 0x00, 0x00, 0xC0, 0xFB, 0x83, 0xD0}};

  // Past the end, the element is the empty value.
  virtual void GetElement(VarData* element, std::uint32_t index) const = 0;
  // Grows the vector as needed, filling the gap with empty values.
  virtual void SetElement(std::uint32_t index, VarData element) = 0;
  virtual std::uint32_t Count() const = 0;
  virtual VectorGuts* Clone() const = 0;

 protected:
  ~VectorGuts() = default;
};

// A position in a dictionary. It holds a reference, so nobody changes the entries under it.
class DictionaryGutsIterator {
 public:
  virtual ~DictionaryGutsIterator() = default;

  virtual const VarData* Value() const = 0;
  virtual const VarData* Key() const = 0;
  virtual void Advance() = 0;
  virtual bool Equals(const DictionaryGutsIterator& other) const = 0;
};

class DictionaryGuts : public VarDataGuts {
 public:
  static constexpr IID kIid{
      0x5B1E7C40, 0x3A62, 0x4F0D, {0x9C, 0x21, 0x6E, 0x84, 0xD3, 0x0B, 0x57, 0xA1}};

  // Adds the entry, or replaces the value of an equal key.
  virtual void Insert(VarData key, VarData value) = 0;
  virtual std::unique_ptr<DictionaryGutsIterator> Begin() = 0;
  virtual std::unique_ptr<DictionaryGutsIterator> End() = 0;
  virtual DictionaryGuts* Clone() const = 0;
  // "{key: value, key: value}". The caller frees it with jxd_free.
  virtual char16_t* ToText() const = 0;
  virtual std::uint32_t Count() const = 0;

 protected:
  ~DictionaryGuts() = default;
};

class BlobGuts : public VarDataGuts {
 public:
  static constexpr IID kIid{
      0x5B1E7C41, 0x3A62, 0x4F0D, {0x9C, 0x21, 0x6E, 0x84, 0xD3, 0x0B, 0x57, 0xA1}};

  virtual const void* Get(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c) const = 0;
  // "Blob (a x b x c)". The caller frees it with jxd_free.
  virtual char16_t* ToText() const = 0;

 protected:
  ~BlobGuts() = default;
};

class TimeGuts : public VarDataGuts {
 public:
  static constexpr IID kIid{
      0x5B1E7C42, 0x3A62, 0x4F0D, {0x9C, 0x21, 0x6E, 0x84, 0xD3, 0x0B, 0x57, 0xA1}};

  virtual void GetAbsTime(vq::rpx::AbsTime* time) const = 0;
  // Four words, least significant first.
  virtual const std::uint32_t* Words() const = 0;

 protected:
  ~TimeGuts() = default;
};

// The storage of `value`, or nothing if it has none of the kind `Guts`.
template <typename Guts>
ComPtr<Guts> GutsAs(const VarData& value) {
  void* face = nullptr;
  if (VarDataGuts* guts = value.guts()) guts->QueryInterface(Guts::kIid, &face);
  return ComPtr<Guts>::Adopt(static_cast<Guts*>(face));
}

// Each of these copies what it is given. Like Clone, it returns one reference for the caller.
AnsiGuts* NewAnsiGuts(const char* text);
UnicodeGuts* NewUnicodeGuts(const char16_t* text);
RawGuts* NewRawGuts(const void* data, std::uint32_t size);
CellGuts* NewCellGuts(std::uint16_t first, std::uint16_t second, const VarData* nested);
VectorGuts* NewVectorGuts();
DictionaryGuts* NewVarDataDictionary();
TimeGuts* NewVarDataSSTimeValue(std::uint32_t word0, std::uint32_t word1, std::uint32_t word2,
                                std::uint32_t word3);
// Null `data` stands for zeros. Throws std::length_error if a x b x c overflows.
BlobGuts* NewVarDataDAQBLOB(const void* data, std::uint32_t a, std::uint32_t b, std::uint32_t c);

}  // namespace jxhist
