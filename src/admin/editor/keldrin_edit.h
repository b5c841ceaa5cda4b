#pragma once

#include <memory>
#include <string_view>

#include "admin/editor/editor.h"
#include "jxhist/implements.h"
#include "jxhist/keldrin_edit.h"

namespace jxhist {

// The application's way to the administration operations. It only turns their exceptions into
// result codes. Create it with CreateObject.
class KeldrinEdit final : public Implements<IKeldrinEdit3, IKeldrinEdit2, IKeldrinEdit> {
 public:
  HRESULT Initialize(std::u16string_view server, std::u16string_view database,
                     IKeldrinEditCallback* callback);

  HRESULT Archive(NamedTable* request) override;
  HRESULT Keldrin4Export(NamedTable* request) override;
  void Cancel() override;
  HRESULT DeleteTraces(NamedTable* request) override;
  HRESULT DeleteDatabase() override;
  HRESULT CompactDatabase() override;
  HRESULT TraceNames(NamedTable* result) override;
  HRESULT RenameTraces(NamedTable* request) override;
  HRESULT DBStatistics(NamedTable* result) override;
  HRESULT TraceStatistics(NamedTable* request, NamedTable* response) override;
  HRESULT CreateBrowser(IUnknown* context, IZeltoBrowser** browser) override;
  HRESULT ArchiveAlarms(NamedTable* request) override;
  HRESULT ExportAlarms(NamedTable* request) override;
  HRESULT Keldrin4QuorinExport(NamedTable* request) override;

 private:
  std::unique_ptr<Editor> editor_;
};

}  // namespace jxhist
