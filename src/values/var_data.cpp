// Making values that have storage, and reading them back.

#include "jxhist/var_data.h"

#include "jxhist/abs_time.h"
#include "values/jxdynam/guts.h"

namespace jxhist {
namespace {

template <typename Char>
bool IsEmptyText(const Char* text) {
  return text == nullptr || *text == 0;
}

template <typename Char>
bool GetText(const VarData& value, VarTag tag, const Char** text) {
  // Static, because the caller keeps the pointer after the return.
  static constexpr Char kEmptyText[] = {0};
  // On a mismatch `*text` is left untouched.
  if (value.tag() != tag) return false;
  const auto storage = GutsAs<TextGuts<Char>>(value);
  *text = storage ? storage->Text() : kEmptyText;
  return true;
}

TimeGuts* NewTimeGuts(const vq::rpx::AbsTime& time) {
  std::array<std::uint32_t, 4> words{};
  // GetWords fills the array from its last element down, so its fourth output becomes the first
  // word of the storage. The two orders must stay matched.
  time.GetWords(&words[3], &words[2], &words[1], &words[0]);
  return NewVarDataSSTimeValue(words[0], words[1], words[2], words[3]);
}

}  // namespace

const char* TypeErrorException::what() const noexcept { return "VarData type error"; }

const char* DeserializationErrorException::what() const noexcept {
  return "VarData deserialization error";
}

VarData::VarData(const char* text) { SetAnsiString(text); }

VarData::VarData(const char16_t* text) { SetUnicodeString(text); }

VarData::VarData(std::uint16_t first, std::uint16_t second, const VarData& nested) {
  // A cell of two zeros and an empty nested value needs no storage; GetCell recreates those
  // contents from the tag alone. Any other nested value forces storage, even beside two zeros.
  const bool blank = first == 0 && second == 0 && nested.tag() == VarTag::kEmpty;
  Adopt(VarTag::kCell, blank ? nullptr : NewCellGuts(first, second, &nested));
}

VarData::VarData(const void* data, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  Adopt(VarTag::kBlob, NewVarDataDAQBLOB(data, a, b, c));
}

VarData::VarData(const vq::rpx::AbsTime& time) { Adopt(VarTag::kAbsTime, NewTimeGuts(time)); }

VarData::VarData(const std::uint32_t* words) : VarData(TypeWordOf(VarTag::kAbsTimeNumber), words) {}

// The type word is stored first so that tag() can judge it. Any tag but the two absolute time ones
// throws TypeErrorException, and this happens before storage is made, so there is nothing to
// release.
VarData::VarData(std::uint32_t type_word, const std::uint32_t* words) : type_word_(type_word) {
  // Everything else counts on the tag to tell the kind of the storage.
  if (tag() != VarTag::kAbsTime) CheckType(VarTag::kAbsTimeNumber);
  Adopt(tag(), NewVarDataSSTimeValue(words[0], words[1], words[2], words[3]));
  // Adopt was given the tag alone, so the caller's full type word is put back after it.
  type_word_ = type_word;
}

VarData VarData::NewDictionary() {
  VarData dictionary;
  // Unlike an empty text, a new dictionary gets its storage at once.
  dictionary.Adopt(VarTag::kDictionary, NewVarDataDictionary());
  return dictionary;
}

// The pointer is not tested here or in ReleaseGuts, so a value without storage must not call
// either.
void VarData::AddRefGuts(VarDataGuts* storage) noexcept { storage->AddRef(); }

void VarData::ReleaseGuts(VarDataGuts* storage) noexcept { storage->Release(); }

void VarData::SetAnsiString(const char* text) {
  // Null and "" both give a value that is tagged as a string but has no storage, which GetText
  // reads back as "". New storage is made before Adopt runs, so if that throws, the value keeps
  // what it had.
  Adopt(VarTag::kAnsiString, IsEmptyText(text) ? nullptr : NewAnsiGuts(text));
}

void VarData::SetUnicodeString(const char16_t* text) {
  Adopt(VarTag::kUnicodeString, IsEmptyText(text) ? nullptr : NewUnicodeGuts(text));
}

void VarData::SetRaw(const void* data, std::uint32_t size) {
  // A null pointer counts as no data whatever `size` says, and GetRaw then gives null and 0.
  Adopt(VarTag::kRaw, data == nullptr || size == 0 ? nullptr : NewRawGuts(data, size));
}

bool VarData::GetAnsiString(const char** text) const {
  return GetText(*this, VarTag::kAnsiString, text);
}

bool VarData::GetUnicodeString(const char16_t** text) const {
  return GetText(*this, VarTag::kUnicodeString, text);
}

bool VarData::GetRaw(const void** data, std::uint32_t* size) const {
  // On a mismatch neither output is written, so callers must look at the result first.
  if (tag() != VarTag::kRaw) return false;
  if (const auto raw = GutsAs<RawGuts>(*this)) {
    raw->Get(data, size);
  } else {
    *data = nullptr;
    *size = 0;
  }
  return true;
}

bool VarData::GetCell(std::uint16_t* first, std::uint16_t* second, VarData* nested) const {
  if (tag() != VarTag::kCell) return false;
  if (const auto cell = GutsAs<CellGuts>(*this)) {
    cell->Get(first, second, nested);
  } else {
    *first = *second = 0;
    // The caller's object may hold an older value, which must not pass for the nested one.
    nested->Clear();
  }
  return true;
}

const void* VarData::GetDAQBlob(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c) const {
  // A wrong type throws here, where the getters above return false. The null pointer and zeros
  // below therefore stand for a blob without storage, not for a mismatch.
  CheckType(VarTag::kBlob);
  if (const auto blob = GutsAs<BlobGuts>(*this)) return blob->Get(a, b, c);
  *a = *b = *c = 0;
  return nullptr;
}

void VarData::CheckType(VarTag expected) const {
  if (tag() != expected) throw TypeErrorException();
}

}  // namespace jxhist
