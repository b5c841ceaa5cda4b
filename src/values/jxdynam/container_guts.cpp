// The storage of values that hold other values: cells, vectors and dictionaries.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "values/jxdynam/guts_support.h"

namespace jxhist {
namespace {

// A cell has the truth value and the number of the value in it.
class CellStorage final : public GutsBase<CellStorage, CellGuts> {
 public:
  // `nested` arrives by value and is moved in, so the cell keeps its own VarData, which never
  // changes afterwards.
  CellStorage(std::uint16_t first, std::uint16_t second, VarData nested)
      : numbers_(first, second), nested_(std::move(nested)) {}

  bool ToBool() const override { return nested_.ToBool(); }
  double ToDouble() const override { return nested_.ToDouble(); }
  std::weak_ordering Order(const CellStorage& other) const {
    // The pair decides first, its first number before its second, so (1, 9) comes before (2, 0).
    // The nested values matter only when both numbers agree.
    if (numbers_ != other.numbers_) return numbers_ <=> other.numbers_;
    return OrderValues(nested_, other.nested_);
  }

  void Get(std::uint16_t* first, std::uint16_t* second, VarData* nested) const override {
    *first = numbers_.first;
    *second = numbers_.second;
    *nested = nested_;
  }

 private:
  const std::pair<std::uint16_t, std::uint16_t> numbers_;
  const VarData nested_;
};

class VectorStorage final : public GutsBase<VectorStorage, VectorGuts> {
 public:
  explicit VectorStorage(std::vector<VarData> elements = {}) : elements_(std::move(elements)) {}

  std::weak_ordering Order(const VectorStorage& other) const {
    // Elements are compared in turn and the first difference decides. If one vector is the start
    // of the other, the shorter comes first. OrderValues rather than VarData::Compare keeps this
    // consistent when elements are NaN.
    return std::lexicographical_compare_three_way(elements_.begin(), elements_.end(),
                                                  other.elements_.begin(), other.elements_.end(),
                                                  OrderValues);
  }

  void GetElement(VarData* element, std::uint32_t index) const override {
    *element = index < elements_.size() ? elements_[index] : VarData();
  }
  void SetElement(std::uint32_t index, VarData element) override {
    // The index is widened before adding 1, since 0xFFFFFFFF + 1 in 32 bits would wrap to 0 and
    // empty the vector. Setting index 4 in a vector of 2 makes it 5 long, with 2 and 3 empty.
    if (index >= elements_.size()) elements_.resize(std::size_t{index} + 1);
    elements_[index] = std::move(element);
  }
  std::uint32_t Count() const override { return static_cast<std::uint32_t>(elements_.size()); }
  // The new object has its own element list, so SetElement on the clone leaves this vector's list
  // as it was.
  VectorGuts* Clone() const override { return new VectorStorage(elements_); }

 private:
  std::vector<VarData> elements_;
};

// std::map needs a strict weak ordering, and keys for which neither is less count as the same
// entry. OrderValues provides that even for NaN keys, so a NaN key can be found and replaced like
// any other.
struct KeyLess {
  bool operator()(const VarData& a, const VarData& b) const {
    return std::is_lt(OrderValues(a, b));
  }
};

using Entries = std::map<VarData, VarData, KeyLess>;

// The key decides before the value: {1: 9} comes before {2: 0}, and {1: 5} before {1: 6}.
std::weak_ordering OrderEntries(const Entries::value_type& a, const Entries::value_type& b) {
  const std::weak_ordering keys = OrderValues(a.first, b.first);
  return std::is_neq(keys) ? keys : OrderValues(a.second, b.second);
}

// The value is taken as a copy because ChangeType converts it in place, and a map key must not
// change. The returned string is built while that copy still exists.
std::u16string TextOf(VarData value) {
  if (value.tag() != VarTag::kUnicodeString) value.ChangeType(VarTag::kUnicodeString);
  const char16_t* text = u"";
  value.GetUnicodeString(&text);
  return text;
}

// A map iterator is valid only as long as its map, so the reference in dictionary_ keeps the
// storage alive even if the caller drops its own.
class EntryIterator final : public DictionaryGutsIterator {
 public:
  EntryIterator(DictionaryGuts* dictionary, Entries::const_iterator entry)
      : dictionary_(dictionary), entry_(entry) {}

  // Value and Key point straight into the map entry. Neither they nor Advance may be used at the
  // end position, so compare with End() first.
  const VarData* Value() const override { return &entry_->second; }
  const VarData* Key() const override { return &entry_->first; }
  void Advance() override { ++entry_; }
  bool Equals(const DictionaryGutsIterator& other) const override {
    // The cast is unchecked and iterators of different maps cannot be compared, so `other` must
    // come from the same dictionary.
    return entry_ == static_cast<const EntryIterator&>(other).entry_;
  }

 private:
  const ComPtr<DictionaryGuts> dictionary_;
  Entries::const_iterator entry_;
};

class DictionaryStorage final : public GutsBase<DictionaryStorage, DictionaryGuts> {
 public:
  explicit DictionaryStorage(Entries entries = {}) : entries_(std::move(entries)) {}

  std::weak_ordering Order(const DictionaryStorage& other) const {
    return std::lexicographical_compare_three_way(entries_.begin(), entries_.end(),
                                                  other.entries_.begin(), other.entries_.end(),
                                                  OrderEntries);
  }

  void Insert(VarData key, VarData value) override {
    // When an equal key exists, only its value is replaced; the key object already in the map
    // stays.
    entries_.insert_or_assign(std::move(key), std::move(value));
  }
  std::unique_ptr<DictionaryGutsIterator> Begin() override {
    return std::make_unique<EntryIterator>(this, entries_.begin());
  }
  std::unique_ptr<DictionaryGutsIterator> End() override {
    return std::make_unique<EntryIterator>(this, entries_.end());
  }
  DictionaryGuts* Clone() const override { return new DictionaryStorage(entries_); }
  std::uint32_t Count() const override { return static_cast<std::uint32_t>(entries_.size()); }

  // Entries appear in key order, not in order of insertion. An empty dictionary gives "{}".
  char16_t* ToText() const override {
    std::u16string text;
    for (const auto& [key, value] : entries_) {
      // Every entry adds at least ": ", so the text is non-empty after the first one even if its
      // key and value have no text.
      if (!text.empty()) text += u", ";
      text += TextOf(key) + u": " + TextOf(value);
    }
    return AllocateText(u"{" + text + u"}");
  }

 private:
  Entries entries_;
};

}  // namespace

// `nested` is dereferenced without a test, so it must not be null.
CellGuts* NewCellGuts(std::uint16_t first, std::uint16_t second, const VarData* nested) {
  return new CellStorage(first, second, *nested);
}

VectorGuts* NewVectorGuts() { return new VectorStorage; }

DictionaryGuts* NewVarDataDictionary() { return new DictionaryStorage; }

}  // namespace jxhist
