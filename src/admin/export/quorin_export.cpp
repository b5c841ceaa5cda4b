#include "admin/export/quorin_export.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "admin/export/export_reader.h"
#include "admin/export/prepare_export.h"
#include "admin/export/quorin_channel.h"
#include "admin/export/quorin_header.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

constexpr std::int64_t kPointsPerReport = 100;

class QuorinExport {
 public:
  QuorinExport(const ExportRequest& request, const PreparedExport& target,
               ProgressReporter& progress)
      : request_(request), target_(target), progress_(progress) {}

  void writeTraces() {
    for (std::int64_t index = 0; index < trace_count_; ++index) {
      // The traces after one that never came would each keep a cancelled export waiting as well.
      if (ExportTrace(index) == E_ABORT && progress_.cancelled()) return;
    }
  }

 private:
  // A failure that is returned means that the trace was skipped.
  HRESULT ExportTrace(std::int64_t index) {
    const std::u16string& name = request_.traces[index];
    QuorinChannelWriter writer(request_.destination, index);
    progress_.ReportProgress(index, trace_count_, u"Start writing " + name);
    const HRESULT result = WriteSingleTrace(index, writer);
    writer.Close();

    const char16_t* outcome = Failed(result) ? u"Error writing " : u"Empty data set for ";
    if (writer.channel().point_count != 0) {
      WriteQuorinChannelHeaders(*target_.file, vq::rpx::osdep::WideToAnsi(name.c_str()),
                                writer.channel());
      outcome = u"Finish writing ";
    }
    progress_.ReportProgress(index + 1, trace_count_, outcome + name);
    return result;
  }

  HRESULT WriteSingleTrace(std::int64_t index, QuorinChannelWriter& writer) {
    ExportReader reader(*target_.database, request_.traces[index], progress_);
    if (const HRESULT result = reader.Query(range_); Failed(result)) return result;
    const std::int64_t estimate = reader.CountPoints(range_);

    for (SessionTrace::Point point; reader.Next(point);) {
      if (!writer.Write(point)) continue;
      const std::int64_t written = writer.channel().point_count;
      if (written % kPointsPerReport == 0) ReportPoints(index, written, estimate);
      if (progress_.cancelled()) break;
    }
    return S_OK;
  }

  // The fraction is that of the whole export, of which every trace has the same share.
  void ReportPoints(std::int64_t index, std::int64_t written, std::int64_t estimate) {
    progress_.ReportProgress((index * estimate + std::min(written, estimate)) / trace_count_,
                             estimate);
  }

  const ExportRequest& request_;
  const PreparedExport& target_;
  ProgressReporter& progress_;
  const QueryRange range_ = request_.range.ToQueryRange();
  const std::int64_t trace_count_ = std::ssize(request_.traces);
};

}  // namespace

HRESULT Keldrin4QuorinExport(Editor& editor, const NamedTable* table) {
  ProgressReporter& progress = editor.progress();
  const CancelScope cancel_scope(progress);

  progress.ReportProgress(0, 1, u"Preparing to export...");
  const ExportRequest request = ExportRequest::Read(table, "Keldrin4QuorinExport");
  const PreparedExport target = prepareExport(editor, request);

  progress.ReportProgress(0, 1, u"Writing global header...");
  WriteQuorinGlobalHeader(*target.file);
  QuorinExport(request, target, progress).writeTraces();

  CloseOrThrow(*target.file);
  progress.ReportProgress(1, 1, u"Operation complete.", ProgressState::kEnded);
  return S_OK;
}

}  // namespace jxhist
