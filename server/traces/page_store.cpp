#include "server/traces/page_store.h"

namespace keldrin {
namespace {

// From the columns page_index, first_time and last_time, which come first in the row.
PageTimes TimesOf(const Rows& row) {
  return {.index = row.Integer<std::uint32_t>(0), .first = row.Integer(1), .last = row.Integer(2)};
}

// From the columns metakey, page_index, information and records.
KeyedPage PageOf(const Rows& row) {
  return {.key = {row.Integer<std::uint32_t>(0), row.Integer<std::uint32_t>(1)},
          .page = Page(row.Blob(2), row.Blob(3))};
}

}  // namespace

// The records have a table of their own, so that listing pages does not read them. Without the
// information block they always fit into one page of the file, and never spill into a second.
void PageStore::CreateTables(Store& store) {
  store.RunScript(R"(
    CREATE TABLE IF NOT EXISTS pages (
      trace INTEGER NOT NULL REFERENCES traces,
      metakey INTEGER NOT NULL,
      page_index INTEGER NOT NULL,
      first_time INTEGER NOT NULL,
      last_time INTEGER NOT NULL,
      information BLOB NOT NULL,
      records_id INTEGER NOT NULL,
      PRIMARY KEY (trace, metakey, page_index)
    ) WITHOUT ROWID;
    CREATE TABLE IF NOT EXISTS page_records (
      records_id INTEGER PRIMARY KEY,
      records BLOB NOT NULL
    );
    CREATE TABLE IF NOT EXISTS value_tails (
      trace INTEGER PRIMARY KEY REFERENCES traces,
      kind INTEGER NOT NULL,
      flags INTEGER NOT NULL,
      time INTEGER NOT NULL,
      quality INTEGER NOT NULL,
      value_bits INTEGER NOT NULL
    );
  )");
}

std::optional<Page> PageStore::Find(PageKey key) const {
  Rows rows = store_.Query(
      "SELECT information, records FROM pages JOIN page_records USING (records_id) "
      "WHERE trace = ? AND metakey = ? AND page_index = ?",
      trace_, key.metakey, key.index);
  if (!rows.Next()) return std::nullopt;
  return Page(rows.Blob(0), rows.Blob(1));
}

std::optional<Page> PageStore::Find(Store& store, std::u16string_view trace_key, PageKey key) {
  Rows rows = store.Query(
      "SELECT information, records FROM traces "
      "JOIN pages ON pages.trace = traces.id JOIN page_records USING (records_id) "
      "WHERE traces.key = ? AND metakey = ? AND page_index = ?",
      trace_key, key.metakey, key.index);
  if (!rows.Next()) return std::nullopt;
  return Page(rows.Blob(0), rows.Blob(1));
}

std::optional<KeyedPage> PageStore::Current() const {
  Rows rows = store_.Query(
      "SELECT metakey, page_index, information, records "
      "FROM pages JOIN page_records USING (records_id) "
      "WHERE trace = ? ORDER BY metakey DESC, page_index DESC LIMIT 1",
      trace_);
  if (!rows.Next()) return std::nullopt;
  return PageOf(rows);
}

std::vector<MetaBlock> PageStore::List(PageKey from) const {
  std::vector<MetaBlock> blocks;
  Rows rows = store_.Query(
      "SELECT page_index, first_time, last_time, metakey FROM pages "
      "WHERE trace = ? AND (metakey, page_index) >= (?, ?) ORDER BY metakey, page_index",
      trace_, from.metakey, from.index);
  while (rows.Next()) {
    const auto metakey = rows.Integer<std::uint32_t>(3);
    if (blocks.empty() || blocks.back().metakey != metakey) {
      blocks.push_back({.metakey = metakey, .first_page = FirstPageOf(metakey), .pages = {}});
    }
    blocks.back().pages.push_back(TimesOf(rows));
  }
  return blocks;
}

std::vector<KeyedPage> PageStore::Read(PageKey from, std::int64_t count) const {
  std::vector<KeyedPage> pages;
  Rows rows = store_.Query(
      "SELECT metakey, page_index, information, records "
      "FROM pages JOIN page_records USING (records_id) "
      "WHERE trace = ? AND (metakey, page_index) >= (?, ?) ORDER BY metakey, page_index LIMIT ?",
      trace_, from.metakey, from.index, count);
  while (rows.Next()) pages.push_back(PageOf(rows));
  return pages;
}

PageSummary PageStore::Summarize() const {
  Rows rows = store_.Query(
      "SELECT count(*), min(first_time), max(last_time) FROM pages WHERE trace = ?", trace_);
  rows.Next();
  return {.count = rows.Integer(0), .first = rows.Integer(1), .last = rows.Integer(2)};
}

PageTimes PageStore::FirstPageOf(std::uint32_t metakey) const {
  Rows rows = store_.Query(
      "SELECT page_index, first_time, last_time FROM pages "
      "WHERE trace = ? AND metakey = ? ORDER BY page_index LIMIT 1",
      trace_, metakey);
  rows.Next();
  return TimesOf(rows);
}

void PageStore::Add(const KeyedPage& added) {
  const auto& [key, page] = added;
  const auto id = store_.Insert("INSERT INTO page_records (records) VALUES (?)", page.records());
  store_.Run("INSERT INTO pages VALUES (?, ?, ?, ?, ?, ?, ?)", trace_, key.metakey, key.index,
             page.first_time(), page.last_time(), page.information(), id);
}

void PageStore::Replace(const KeyedPage& changed) {
  const auto& [key, page] = changed;
  store_.Run(
      "UPDATE pages SET first_time = ?, last_time = ?, information = ? "
      "WHERE trace = ? AND metakey = ? AND page_index = ?",
      page.first_time(), page.last_time(), page.information(), trace_, key.metakey, key.index);
  store_.Run(
      "UPDATE page_records SET records = ? WHERE records_id = "
      "(SELECT records_id FROM pages WHERE trace = ? AND metakey = ? AND page_index = ?)",
      page.records(), trace_, key.metakey, key.index);
}

void PageStore::Clear() {
  store_.Run(
      "DELETE FROM page_records WHERE records_id IN (SELECT records_id FROM pages WHERE trace = ?)",
      trace_);
  store_.Run("DELETE FROM pages WHERE trace = ?", trace_);
  SetTail({}, 0);
}

void PageStore::SetTail(const ValueTail& tail, Time last_record) {
  if (tail.kind == ValueTail::Kind::kNone || tail.time <= last_record) {
    store_.Run("DELETE FROM value_tails WHERE trace = ?", trace_);
  } else {
    store_.Run("REPLACE INTO value_tails VALUES (?, ?, ?, ?, ?, ?)", trace_,
               static_cast<int>(tail.kind), tail.flags, tail.time, tail.quality, tail.value_bits);
  }
}

ValueTail PageStore::Tail() const {
  Rows rows = store_.Query(
      "SELECT kind, flags, time, quality, value_bits FROM value_tails WHERE trace = ?", trace_);
  if (!rows.Next()) return {};
  return {.kind = static_cast<ValueTail::Kind>(rows.Integer(0)),
          .flags = rows.Integer<std::uint8_t>(1),
          .time = rows.Integer(2),
          .quality = rows.Integer<std::uint32_t>(3),
          .value_bits = rows.Integer<std::uint64_t>(4)};
}

}  // namespace keldrin
