// The elements of vectors and the entries of dictionaries.

#include "jxhist/var_data.h"
#include "values/jxdynam/guts.h"

namespace jxhist {
namespace {

bool IsShared(VarDataGuts& storage) {
  storage.AddRef();
  return storage.Release() > 1;
}

// Null for the kinds of storage that never change.
VarDataGuts* CloneStorage(const VarData& value) {
  if (const auto vector = GutsAs<VectorGuts>(value)) return vector->Clone();
  if (const auto dictionary = GutsAs<DictionaryGuts>(value)) return dictionary->Clone();
  return nullptr;
}

}  // namespace

void VarData::SetElement() {
  VarDataGuts* const storage = guts();
  if (storage == nullptr || !IsShared(*storage)) return;
  if (VarDataGuts* const clone = CloneStorage(*this)) {
    Store(type_word_, std::bit_cast<std::uint64_t>(clone));
    storage->Release();
  }
}

VarData VarData::GetElement(std::uint32_t index) const {
  VarData element;
  if (const auto vector = GutsAs<VectorGuts>(*this)) vector->GetElement(&element, index);
  return element;
}

VarData VarData::GetElement(std::uint32_t row, std::uint32_t column) const {
  return GetElement(row).GetElement(column);
}

void VarData::SetVectorElement(std::uint32_t index, VarData value) {
  if ((type_word_ & kArrayBit) == 0 || guts() == nullptr) {
    auto vector = ComPtr<VectorGuts>::Adopt(NewVectorGuts());
    vector->SetElement(0, *this);
    Adopt(VarTag::kVector, vector.Detach());
  }
  SetElement();
  GutsAs<VectorGuts>(*this)->SetElement(index, std::move(value));
}

void VarData::SetElementAt(std::uint32_t row, std::uint32_t column, VarData value) {
  VarData cells = GetElement(row);
  if (cells.GetElement(column).Compare(value) == 0) return;
  // While the table does not hold the row, the row is not shared and changes without being cloned.
  SetVectorElement(row, VarData());
  try {
    cells.SetVectorElement(column, std::move(value));
  } catch (...) {
    SetVectorElement(row, std::move(cells));
    throw;
  }
  SetVectorElement(row, std::move(cells));
}

void VarData::SetDictionaryValue(const VarData& key, const VarData& value) {
  CheckType(VarTag::kDictionary);
  // Either may be this very value. Copied first, it shares the storage, which is then cloned and so
  // never comes to hold itself.
  std::pair entry(key, value);
  if (guts() == nullptr) Adopt(VarTag::kDictionary, NewVarDataDictionary());
  SetElement();
  GutsAs<DictionaryGuts>(*this)->Insert(std::move(entry.first), std::move(entry.second));
}

VarDataDictionaryIterator VarData::DictionaryBegin() const {
  CheckType(VarTag::kDictionary);
  const auto dictionary = GutsAs<DictionaryGuts>(*this);
  return VarDataDictionaryIterator(dictionary ? dictionary->Begin() : nullptr);
}

VarDataDictionaryIterator VarData::DictionaryEnd() const {
  CheckType(VarTag::kDictionary);
  const auto dictionary = GutsAs<DictionaryGuts>(*this);
  return VarDataDictionaryIterator(dictionary ? dictionary->End() : nullptr);
}

VarDataDictionaryIterator::VarDataDictionaryIterator(
    std::unique_ptr<DictionaryGutsIterator> position)
    : position_(std::move(position)) {}

VarDataDictionaryIterator::VarDataDictionaryIterator(VarDataDictionaryIterator&& other) noexcept =
    default;

VarDataDictionaryIterator& VarDataDictionaryIterator::operator=(
    VarDataDictionaryIterator&& other) noexcept = default;

VarDataDictionaryIterator::~VarDataDictionaryIterator() = default;

const VarData* VarDataDictionaryIterator::Key() const { return position_->Key(); }

const VarData* VarDataDictionaryIterator::Value() const { return position_->Value(); }

VarDataDictionaryIterator& VarDataDictionaryIterator::operator++() {
  position_->Advance();
  return *this;
}

bool VarDataDictionaryIterator::operator!=(const VarDataDictionaryIterator& other) const {
  // A dictionary without storage has no positions: its beginning is its end.
  return position_ != nullptr && other.position_ != nullptr && !position_->Equals(*other.position_);
}

}  // namespace jxhist
