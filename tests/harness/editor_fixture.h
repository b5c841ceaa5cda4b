#pragma once

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/trace_fixture.h"
#include "jxhist/jxhist.h"
#include "values/text.h"

namespace jxhist::test {

// The wide text of a field, or nothing if it holds another value.
inline std::u16string TextOf(const NamedTable& table, const char* field, std::uint32_t record = 0) {
  const char16_t* text = u"";
  const VarData value = table.GetNamedValue(record, field);
  value.GetUnicodeString(&text);
  return text;
}

// A table of one record.
inline NamedTable Table(const char* format,
                        std::initializer_list<std::pair<const char*, VarData>> fields = {}) {
  NamedTable table(format);
  for (const auto& [field, value] : fields) table.SetNamedValue(0, field, value);
  return table;
}

// Has the proxy answer a request with `table`.
inline Proxy::Responder TableReply(const NamedTable& table) {
  MessageBuffer body;
  table.GetTable().SerializeTo(body, /*compact=*/false);
  return [body](const Message& request) { return SuccessReply(request, body.Bytes()); };
}

// The same with a body that is spelt out.
inline Proxy::Responder HexReply(std::string_view hex) {
  return [body = FromHex(hex)](const Message& request) { return SuccessReply(request, body); };
}

struct ProgressReport {
  ProgressState state;
  double complete;
  double total;
  // As UTF-8.
  std::string description;

  friend bool operator==(const ProgressReport&, const ProgressReport&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ProgressReport& report) {
    return out << "state " << static_cast<int>(report.state) << ", " << report.complete << " of "
               << report.total << ", \"" << report.description << '"';
  }
};

using ProgressReports = std::vector<ProgressReport>;

// The ways in which a trace leaves its name, and takes its pages away from those who read it.
enum class Removal { kDeleteTrace, kRenameTrace, kDeleteDatabase };

inline constexpr Removal kRemovals[] = {Removal::kDeleteTrace, Removal::kRenameTrace,
                                        Removal::kDeleteDatabase};

// Names the cases of a test that takes a Removal.
inline void PrintTo(Removal removal, std::ostream* out) {
  switch (removal) {
    case Removal::kDeleteTrace:
      *out << "DeleteTrace";
      return;
    case Removal::kRenameTrace:
      *out << "RenameTrace";
      return;
    case Removal::kDeleteDatabase:
      *out << "DeleteDatabase";
      return;
  }
}

// Records what an editor reports. Like an editor, it is used by one thread at a time.
class ProgressRecorder final : public Implements<IKeldrinEditCallback> {
 public:
  using Reaction = std::function<HRESULT(const ProgressReport&)>;

  HRESULT Progress(ProgressState state, NamedTable* progress) override {
    const ProgressReport report{state, progress->GetNamedValue(0, "Complete").ToDouble(),
                                progress->GetNamedValue(0, "Total").ToDouble(),
                                ToUtf8(TextOf(*progress, "Description"))};
    reports_.push_back(report);
    return reaction_ ? reaction_(report) : S_OK;
  }

  // Runs after each report is recorded, and gives the callback's result.
  void OnReport(Reaction reaction) { reaction_ = std::move(reaction); }
  // The reports since the last call.
  ProgressReports Take() { return std::exchange(reports_, {}); }

 private:
  Reaction reaction_;
  ProgressReports reports_;
};

// The whole library, with an editor of the test database that reports to `progress_`.
class EditorFixture : public TraceFixture {
 protected:
  using TraceFixture::TraceFixture;

  // An editor of a database on the test server, through the proxy.
  ComPtr<IKeldrinEdit3> NewEditor(std::u16string_view database = kDatabase) const {
    ComPtr<IKeldrinEdit> editor;
    EXPECT_EQ(NewKeldrinEdit(proxy_.computer().c_str(), std::u16string(database).c_str(),
                             progress_.get(), editor.Put()),
              S_OK);
    return editor.As<IKeldrinEdit3>();
  }

  // Has the callback call Cancel at each report whose description starts with `text`.
  void CancelAt(std::string text) {
    progress_->OnReport([this, text = std::move(text)](const ProgressReport& report) {
      if (report.description.starts_with(text)) editor_->Cancel();
      return S_OK;
    });
  }

  // Takes the trace away as `removal` says, with an editor of its own that reports to nobody, so
  // that it may be called while the fixture's editor is busy, or from its callback. A renamed
  // trace is called "moved".
  HRESULT Remove(Removal removal, std::u16string_view trace) const {
    ComPtr<IKeldrinEdit> editor;
    EXPECT_EQ(NewKeldrinEdit(proxy_.computer().c_str(), std::u16string(kDatabase).c_str(), nullptr,
                             editor.Put()),
              S_OK);
    const VarData name(Name(trace).c_str());
    switch (removal) {
      case Removal::kDeleteTrace: {
        NamedTable request = Table("DeleteTracesByURL", {{"Traces", name}});
        return editor->DeleteTraces(&request);
      }
      case Removal::kRenameTrace: {
        NamedTable request = Table(
            "RenameTraces", {{"OldName", name}, {"NewName", VarData(Name(u"moved").c_str())}});
        return editor->RenameTraces(&request);
      }
      case Removal::kDeleteDatabase:
        return editor->DeleteDatabase();
    }
    return E_UNEXPECTED;
  }

  const ComPtr<ProgressRecorder> progress_ = MakeCom<ProgressRecorder>();
  ComPtr<IKeldrinEdit3> editor_ = NewEditor();
};

}  // namespace jxhist::test
