#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "jxhist/com_ptr.h"
#include "jxhist/keldrin_edit.h"
#include "values/callback_ptr.h"

namespace jxhist {

inline constexpr char kProgressFormat[] = "ProgressBar";
inline constexpr char kCompleteField[] = "Complete";
inline constexpr char kTotalField[] = "Total";
inline constexpr char kDescriptionField[] = "Description";

// What passes between an editor's running operation and the application: reports one way, and the
// wish to cancel the other. Only Cancel may be called from another thread than the operation's.
class ProgressReporter {
 public:
  // Without a callback nothing is reported.
  explicit ProgressReporter(IKeldrinEditCallback* callback) : callback_(callback) {}

  // Refills the editor's one table and reports it.
  void ReportProgress(std::int64_t complete, std::int64_t total, const std::u16string& description,
                      ProgressState state = ProgressState::kRunning);
  // The same, with the description that the table has from an earlier report.
  void ReportProgress(std::int64_t complete, std::int64_t total,
                      ProgressState state = ProgressState::kRunning);
  // Reports in a table of its own, whose first field is the description.
  void ReportRun(const std::u16string& description, std::int64_t complete, std::int64_t total,
                 ProgressState state = ProgressState::kRunning);
  // Reports any table, and returns the application's answer.
  HRESULT Deliver(ProgressState state, NamedTable& table) noexcept;

  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  friend class CancelScope;

  void Refill(std::int64_t complete, std::int64_t total);

  const CallbackPtr<IKeldrinEditCallback> callback_;
  NamedTable table_{kProgressFormat};
  std::atomic<bool> cancelled_ = false;
};

// Spans an operation that heeds a cancel. However that ends, the cancel does not reach the next.
class CancelScope {
 public:
  explicit CancelScope(ProgressReporter& progress) : progress_(progress) {}
  ~CancelScope() { progress_.cancelled_ = false; }

  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  ProgressReporter& progress_;
};

// The bits of a result as lower-case hexadecimal digits, padded with zeros to `digits`.
std::u16string ResultDigits(HRESULT result, int digits = 2 * sizeof(HRESULT));

}  // namespace jxhist
