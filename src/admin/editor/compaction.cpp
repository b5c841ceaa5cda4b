#include "admin/editor/compaction.h"

#include <algorithm>
#include <cstdint>

#include "admin/editor/statistics.h"
#include "admin/editor/tables.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

constexpr std::uint32_t kPagesPerStep = 10;

// Request: u32 pages wanted. Reply: u32 pages given back, which a failure leaves at 0.
HRESULT Step(AdminTransport& transport, std::uint32_t& pages) {
  MessageBuffer payload;
  ByteWriter(payload).Write(kPagesPerStep);
  Reply reply = transport.SendRequest(RequestCode::kCompactStep, payload.Bytes());
  pages = reply.body().Read<std::uint32_t>();
  return reply.Finish();
}

void ReportEnd(ProgressReporter& progress, HRESULT result, std::uint32_t free_pages) {
  // Even a run that had nothing to do fills its bar.
  const std::uint32_t total = std::max(free_pages, 1U);
  if (Failed(result)) {
    progress.ReportRun(u"Operation stopped. Error encountered.", 0, total, ProgressState::kEnded);
  } else if (progress.cancelled()) {
    progress.ReportRun(u"Operation cancelled by user.", 0, total, ProgressState::kEnded);
  } else {
    progress.ReportRun(u"Operation complete.", total, total, ProgressState::kEnded);
  }
}

}  // namespace

HRESULT CompactDatabase(Editor& editor) {
  ProgressReporter& progress = editor.progress();
  const CancelScope cancel_scope(progress);
  HRESULT result = editor.CheckServerVersion(u"Compact database is not supported for %s.");
  if (result != S_OK) return result;

  NamedTable statistics("DBStatistics");
  result = DBStatistics(editor, &statistics);
  if (Failed(result)) return result;
  const auto free_pages = static_cast<std::uint32_t>(TableFields(statistics).Integer("FreePages"));

  std::uint32_t done = 0;
  std::uint32_t pages = 0;
  do {
    result = Step(editor.transport(), pages);
    done += pages;
    progress.ReportRun(u"Compacting database...", done, free_pages);
  } while (pages != 0 && !progress.cancelled());

  ReportEnd(progress, result, free_pages);
  return result;
}

}  // namespace jxhist
