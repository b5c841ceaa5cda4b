/*
 * Folds the texts of a key once into the form that the registry compares, so that servers "SRV"
 * and "srv" match.
 */
#include "connection/master_key.h"

#include "values/text.h"
#include "values/trace_name.h"

namespace jxhist {
namespace {

std::u16string Lowered(std::u16string text) {
  for (char16_t& unit : text) unit = ToLower(unit);
  return text;
}

}  // namespace

MasterOrder::MasterOrder(const MasterKey& key)
    : server_(Lowered(key.server)),
      database_(Lowered(key.database)),
      name_(TraceName::SortKey(key.name)) {}

}  // namespace jxhist
