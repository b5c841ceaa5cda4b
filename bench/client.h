#pragma once

#include <jxhist/jxhist.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "demo/receiver.h"
#include "harness/server_process.h"
#include "series.h"
#include "support/temp_dir.h"

namespace bench {

// keldrind on loopback, with an empty data folder.
class Server {
 public:
  Server() : process_(data_.path()) {}

  std::u16string address() const { return process_.computer(); }
  // Stops it cleanly, and returns the size of the files that it leaves.
  std::uintmax_t StopAndMeasureFiles();

 private:
  jxhist::test::TempDir data_;
  jxhist::test::ServerProcess process_;
};

// A logger stores nothing but what it is given, because its receiver does not tell the time.
class LoggerReceiver
    : public demo::Receiver<jxhist::IZeltoTraceLoggerReceiver, jxhist::ConnectEvent::kTraceOpen> {
 public:
  jxhist::HRESULT GetCurrentTime(std::uint64_t* /*time*/) override { return jxhist::E_NOTIMPL; }
};

// The logger of a stepped trace. Destruction returns when the server has acknowledged every value.
class Logger {
 public:
  Logger(jxhist::ComPtr<LoggerReceiver> receiver, jxhist::ComPtr<jxhist::IZeltoTraceLogger> logger);

  void WaitUntilOpen() const;
  // Logs the next `count` values, offering each again while the logger's queue is full.
  void Log(Series::Cursor& cursor, std::size_t count) const;

 private:
  jxhist::ComPtr<LoggerReceiver> receiver_;
  jxhist::ComPtr<jxhist::IZeltoTraceLogger> logger_;
};

// How a logger is made.
struct LoggerShape {
  std::uint8_t time_type = 0;  // the resolution of its times
  bool stepped = false;
  std::uint32_t unsent_limit = 0;  // 0 for none
  bool blocking = false;
};

// A stepped trace with times in milliseconds, so that a million values fit the page cache, and a
// logger that waits for the server once 1 MiB is unsent.
inline constexpr LoggerShape kTunedLogger{
    .time_type = 4, .stepped = true, .unsent_limit = 1 << 20, .blocking = true};
// As the README's example makes it: the finest resolution, no limit, not blocking.
inline constexpr LoggerShape kPlainLogger{};

// The library, started to talk to one database. It outlives the library's objects.
// Traces go by their numbers.
class Client {
 public:
  static constexpr const char16_t* kProcess = uR"(\\plant\bench)";

  explicit Client(const Server& server);
  ~Client();

  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  static std::u16string TraceName(std::size_t trace);

  // The logger connects in the background.
  Logger NewLogger(std::size_t trace,
                   jxhist::ComPtr<LoggerReceiver> receiver = jxhist::MakeCom<LoggerReceiver>(),
                   const LoggerShape& shape = kTunedLogger) const;
  jxhist::ComPtr<jxhist::IZeltoTrace> NewReader(std::size_t trace) const;
  jxhist::ComPtr<jxhist::IKeldrinEdit> NewEditor() const;
  jxhist::ComPtr<jxhist::IZeltoDirectEvents> OpenEvents() const;

  // Stores the first `count` values.
  // Returns the seconds from logging the first until the last is acknowledged.
  double Store(std::size_t trace, const Series& series, std::size_t count,
               const LoggerShape& shape = kTunedLogger) const;
  std::size_t CountPages(std::size_t trace) const;

 private:
  std::u16string address_;
};

// Runs a raw query of the whole trace, and throws unless it gives the first `count` values.
// `at_first_value`, if there is one, is called as soon as the first has come.
void ReadAndCheck(jxhist::IZeltoTrace& trace, const Series& series, std::size_t count,
                  const std::function<void()>& at_first_value = {});

}  // namespace bench
