#include "admin/alarms/alarm_archive.h"

#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "admin/alarms/alarm_progress.h"
#include "admin/alarms/alarm_selection.h"
#include "admin/alarms/describe_archive.h"
#include "admin/editor/tables.h"
#include "events/events_dbase.h"
#include "events/receivers/archive_rx.h"
#include "platform/clock.h"
#include "sessions/session.h"
#include "values/boundary.h"
#include "vq/rpx/osdep/high_resolution_clock.h"

namespace jxhist {
namespace {

using Phase = ArchiveRX::Phase;
using vq::rpx::osdep::HighResolutionClock;

constexpr const char16_t* kGathering = u"Gathering Data";
constexpr const char16_t* kArchiving = u"Archiving Data";
constexpr const char16_t* kDeleting = u"Deleting Data";

// What is reported if a step of opening a database fails.
struct OpeningTexts {
  const char16_t* database;
  const char16_t* events;
  const char16_t* edit;
};

constexpr OpeningTexts kSourceTexts{u"Unbable to open the source database.",
                                    u"Unable to open the source database.",
                                    u"Unable to open the events source editor."};
constexpr OpeningTexts kDestinationTexts{u"Unable to open the destination database.",
                                         u"Unable to open the destination database.",
                                         u"Unable to open the events destination editor."};

struct ArchiveRequest {
  explicit ArchiveRequest(const NamedTable& table) : selection(table) {
    const TableFields fields(table);
    destination = {fields.TextOrEmpty("DestinationMachine"), fields.TextOrEmpty("DestinationPath")};
    destructive = fields.Bool("Destructive");
  }

  AlarmSelection selection;
  DatabaseAddress destination;
  bool destructive = false;
};

HRESULT Fail(Editor& editor, const std::u16string& text, HRESULT result) {
  editor.progress().ReportProgress(0, kAlarmProgressTotal, text, ProgressState::kFailed);
  return result;
}

// One run. The receiver does the work, and this leads it from phase to phase.
class AlarmArchive {
 public:
  AlarmArchive(Editor& editor, const ArchiveRequest& request)
      : editor_(editor), request_(request) {}
  ~AlarmArchive() { receiver_->SetTarget(nullptr); }

  AlarmArchive(const AlarmArchive&) = delete;
  AlarmArchive& operator=(const AlarmArchive&) = delete;

  HRESULT Run();

 private:
  HRESULT OpenDatabases();
  HRESULT Open(IZeltoDirectSession& session, const DatabaseAddress& address,
               const OpeningTexts& texts, ComPtr<IZeltoEventsEdit>& edit);
  HRESULT CheckServers();

  void Copy();
  void DeleteAtSource();
  void RecordInBoth();
  HRESULT ReportOutcome();

  // A cancel counts only until the run is complete.
  bool IsCancelled() const { return !recorded_ && editor_.progress().cancelled(); }
  bool IsStopped() const { return IsCancelled() || Failed(receiver_->result()); }
  bool IsRunning(Phase phase) const { return !IsStopped() && !receiver_->IsOver(phase); }
  void ReportAndWait(Phase phase, const char16_t* label);

  Editor& editor_;
  const ArchiveRequest& request_;
  const DatabaseAddress source_address_{editor_.server(), editor_.database()};
  const ComPtr<ArchiveRX> receiver_ = MakeCom<ArchiveRX>();
  ComPtr<IZeltoEventsEdit> source_;
  ComPtr<IZeltoEventsEdit> destination_;
  std::int64_t reports_ = 0;
  bool recorded_ = false;
};

HRESULT AlarmArchive::Run() {
  if (const HRESULT result = OpenDatabases(); Failed(result)) return result;
  if (const HRESULT result = CheckServers(); result != S_OK) return result;

  Copy();
  if (!IsStopped() && request_.destructive) DeleteAtSource();
  if (!IsStopped()) RecordInBoth();
  return ReportOutcome();
}

HRESULT AlarmArchive::OpenDatabases() {
  const auto session = ComPtr<IZeltoDirectSession>::Adopt(new (std::nothrow) ZeltoDirectSession);
  if (!session) return Fail(editor_, u"Unable to open a session for the database.", E_FAIL);

  const HRESULT result = Open(*session, source_address_, kSourceTexts, source_);
  if (Failed(result)) return result;
  return Open(*session, request_.destination, kDestinationTexts, destination_);
}

HRESULT AlarmArchive::Open(IZeltoDirectSession& session, const DatabaseAddress& address,
                           const OpeningTexts& texts, ComPtr<IZeltoEventsEdit>& edit) {
  // Without them the events object would look for a process that is called "*".
  if (address.server.empty() || address.database.empty()) {
    return Fail(editor_, texts.database, E_INVALIDARG);
  }
  ComPtr<IZeltoDirectEvents> database;
  HRESULT result =
      session.OpenEvents(address.server.c_str(), address.database.c_str(), database.Put());
  if (Failed(result)) return Fail(editor_, texts.database, result);

  ComPtr<IZeltoEvents> events;
  result = database->OpenEvents(u"*", receiver_.get(), events.Put());
  if (Failed(result)) return Fail(editor_, texts.events, result);

  edit = events.As<IZeltoEventsEdit>();
  return edit ? S_OK : Fail(editor_, texts.edit, E_NOINTERFACE);
}

HRESULT AlarmArchive::CheckServers() {
  if (request_.destructive) {
    const HRESULT result =
        editor_.CheckServerVersion(u"Destroying Alarms && Events is not supported for %s.");
    if (result != S_OK) return result;
  }
  return editor_.CheckServerVersion(request_.destination.server,
                                    u"Archiving Alarms && Events is not supported for %s.");
}

void AlarmArchive::Copy() {
  receiver_->SetTarget(destination_.get());
  receiver_->Check(request_.selection.StartQuery(*source_));

  // Batches are written while others still come, so the two labels take turns.
  const HighResolutionClock clock;
  std::uint32_t turn_began = clock.Now(HighResolutionClock::kMilliseconds);
  bool gathering = true;
  while (IsRunning(Phase::kQuery)) {
    const char16_t* label = gathering ? kGathering : kArchiving;
    const std::uint32_t now = clock.Now(HighResolutionClock::kMilliseconds);
    if (std::chrono::milliseconds(now - turn_began) > kAlarmReportPeriod) {
      turn_began = now;
      gathering = !gathering;
    }
    ReportAndWait(Phase::kQuery, label);
  }
  while (IsRunning(Phase::kWrite)) ReportAndWait(Phase::kWrite, kArchiving);
}

void AlarmArchive::DeleteAtSource() {
  receiver_->SetTarget(source_.get());
  receiver_->DeleteArchived();
  while (IsRunning(Phase::kDelete)) ReportAndWait(Phase::kDelete, kDeleting);
}

void AlarmArchive::RecordInBoth() {
  constexpr const char16_t* kSystem = u"System";
  constexpr std::uint32_t kPriority = 1000;
  const std::u16string text = DescribeArchive(source_address_, request_.destination,
                                              request_.selection, request_.destructive);
  const std::uint64_t now = CurrentFileTime();
  for (IZeltoEventsEdit* events : {destination_.get(), source_.get()}) {
    receiver_->Check(
        events->LogSystemEvent(now, kSystem, 1, &kSystem, kPriority, kSystem, text.c_str()));
    receiver_->ConfirmQueued(*events);
  }
  // The run is complete now: what is left is to learn that both servers have stored these events,
  // and a cancel has nothing to stop. An application that ran it again would copy the records
  // twice.
  recorded_ = true;
  const char16_t* last_label = request_.destructive ? kDeleting : kArchiving;
  while (IsRunning(Phase::kWrite)) ReportAndWait(Phase::kWrite, last_label);
}

HRESULT AlarmArchive::ReportOutcome() {
  receiver_->SetTarget(nullptr);
  if (IsCancelled()) {
    return Fail(editor_, u"Archiving was cancelled by the user.", E_ABORT);
  }
  const HRESULT result = receiver_->result();
  if (result == ZELTO_E_DISCONNECTED) {
    return Fail(editor_, u"Archiving was halted, database is disconnected.", result);
  }
  if (Failed(result)) {
    return Fail(editor_, u"Archiving was halted by error 0x" + ResultDigits(result) + u'.', result);
  }
  editor_.progress().ReportProgress(kAlarmProgressTotal, kAlarmProgressTotal, u"Archiving Complete",
                                    ProgressState::kEnded);
  return S_OK;
}

void AlarmArchive::ReportAndWait(Phase phase, const char16_t* label) {
  editor_.progress().ReportProgress(reports_++ % kAlarmProgressTotal, kAlarmProgressTotal, label);
  if (!IsStopped()) receiver_->Wait(phase, kAlarmReportPeriod);
  // No receiver hears of a request that the server refuses. It would be sent again for ever.
  for (const IZeltoEventsEdit* events : {source_.get(), destination_.get()}) {
    receiver_->Check(static_cast<const EventsDBase*>(events)->send_failure());
  }
}

}  // namespace

HRESULT ArchiveAlarms(Editor& editor, const NamedTable* request) {
  const CancelScope cancel_scope(editor.progress());
  std::optional<ArchiveRequest> parsed;
  const HRESULT result = NoThrow([&] {
    if (!HasFormat(request, "ArchiveAlarms")) return E_INVALIDARG;
    parsed.emplace(*request);
    return S_OK;
  });
  if (!parsed) {
    return Fail(editor, u"An Invalid argument was given to the archive command.", result);
  }
  if (!CanAwaitEvents()) return ZELTO_E_TIMEOUT;
  return AlarmArchive(editor, *parsed).Run();
}

}  // namespace jxhist
