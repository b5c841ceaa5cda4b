/*
 * Wraps the library for the scenarios, so that they deal in trace numbers and series instead of
 * raw calls. A Client brackets the library's startup and cleanup, and makes loggers, readers and
 * editors bound to its server's address and one database. Values go from a cursor through
 * Logger::Log to the server, and ReadAndCheck reads them back against a fresh cursor over the same
 * series. The server's files are measured only once it has stopped.
 */
#include "client.h"

#include <csignal>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

#include "demo/site.h"
#include "measure.h"

namespace bench {
namespace {

using namespace jxhist;
using demo::Check;

constexpr const char16_t* kDatabase = u"bench";

}  // namespace

std::uintmax_t Server::StopAndMeasureFiles() {
  // A running server could still change its files, so a nonzero stop result throws before anything
  // is summed.
  if (process_.Stop(SIGTERM) != 0) throw std::runtime_error("the server did not stop cleanly");
  std::uintmax_t size = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.path())) {
    if (entry.is_regular_file()) size += entry.file_size();
  }
  return size;
}

Logger::Logger(ComPtr<LoggerReceiver> receiver, ComPtr<IZeltoTraceLogger> logger)
    : receiver_(std::move(receiver)), logger_(std::move(logger)) {}

void Logger::WaitUntilOpen() const { Check(receiver_->WaitUntilOpen(), "opening a logger"); }

void Logger::Log(Series::Cursor& cursor, std::size_t count) const {
  // The cursor belongs to the caller, so a later call goes on where this one ended.
  for (; count > 0; --count, cursor.Advance()) {
    const VarData value = VarData::FromDouble(cursor.value());
    HRESULT result = S_OK;
    // Until its first flush, a logger queues a bounded number of values. It asks for the flush
    // itself, so the value is soon taken.
    while ((result = logger_->LogValue(&value, cursor.time(), /*second_time=*/0,
                                       /*quality=*/0)) == ZELTO_E_QUEUE_FULL) {
      std::this_thread::yield();
    }
    // A full queue never gets here, because the loop above offers the same value until the result
    // changes.
    if (Failed(result)) Check(result, "logging");
  }
}

Client::Client(const Server& server) : address_(server.address()) { ZeltoTraceStartup(); }

// Loggers, readers and editors must be released before this runs, so declare them after their
// Client.
Client::~Client() { ZeltoTraceCleanup(); }

std::u16string Client::TraceName(std::size_t trace) {
  const std::string number = std::to_string(trace);
  // Digits are ASCII, so each char widens to the same char16_t: trace 42 becomes
  // \\plant\bench\trace42.
  return std::u16string(kProcess).append(uR"(\trace)").append(number.begin(), number.end());
}

Logger Client::NewLogger(std::size_t trace, ComPtr<LoggerReceiver> receiver,
                         const LoggerShape& shape) const {
  // Kept in a variable because info.name only points at its characters, which must last through
  // the creating call.
  const std::u16string name = TraceName(trace);
  const TraceInfo info{.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType |
                               (shape.stepped ? TraceInfo::kStepped : 0),
                       .name = name.c_str(),
                       .timeType = shape.time_type};
  ComPtr<IZeltoTraceLogger> logger;
  Check(NewZeltoTraceLoggerEx(0, &info, shape.unsent_limit, shape.blocking, receiver.get(),
                              logger.Put(), address_.c_str(), kDatabase),
        "creating a logger");
  return {std::move(receiver), std::move(logger)};
}

ComPtr<IZeltoTrace> Client::NewReader(std::size_t trace) const {
  ComPtr<IZeltoTrace> reader;
  Check(NewZeltoTraceEx(0, TraceName(trace).c_str(), /*receiver=*/nullptr, reader.Put(),
                        address_.c_str(), kDatabase),
        "creating a reader");
  return reader;
}

ComPtr<IKeldrinEdit> Client::NewEditor() const {
  ComPtr<IKeldrinEdit> editor;
  Check(NewKeldrinEdit(address_.c_str(), kDatabase, /*callback=*/nullptr, editor.Put()),
        "creating the editor");
  return editor;
}

ComPtr<IZeltoDirectEvents> Client::OpenEvents() const {
  ComPtr<IZeltoDirectSession> session;
  NewZeltoDirectSession(session.Put());
  // The call's own result is not consulted: an empty pointer is the sign of failure.
  if (!session) throw std::bad_alloc();
  ComPtr<IZeltoDirectEvents> events;
  Check(session->OpenEvents(address_.c_str(), kDatabase, events.Put()), "opening the session");
  return events;
}

double Client::Store(std::size_t trace, const Series& series, std::size_t count,
                     const LoggerShape& shape) const {
  // Held by pointer so that the timed lambda can end the logger itself. Opening comes before the
  // clock starts, so the connection is not counted.
  auto logger = std::make_unique<Logger>(NewLogger(trace, MakeCom<LoggerReceiver>(), shape));
  logger->WaitUntilOpen();
  Series::Cursor cursor(series);
  return SecondsOf([&] {
    logger->Log(cursor, count);
    // Destruction waits for the server's acknowledgement, so this must stay inside the timed part.
    logger.reset();
  });
}

std::size_t Client::CountPages(std::size_t trace) const {
  NamedTable request("TraceStatisticsRequest");
  request.SetNamedValue(0, "Traces", VarData(TraceName(trace).c_str()));
  NamedTable response("");
  Check(NewEditor()->TraceStatistics(&request, &response), "counting pages");
  return static_cast<std::size_t>(response.GetNamedValue(0, "Pages").ToDouble());
}

void ReadAndCheck(IZeltoTrace& trace, const Series& series, std::size_t count,
                  const std::function<void()>& at_first_value) {
  ComPtr<IZeltoTraceQuery> query;
  Check(trace.CreateQuery(0, 0, demo::kTimeoutMs, query.Put()), "creating a query");

  Series::Cursor expected(series);
  VarData value;
  Time time = 0;
  std::uint32_t quality = 0;
  std::uint16_t stepped = 0;
  HRESULT result = S_OK;
  while (Succeeded(result = query->Next(&value, &time, &quality, &stepped))) {
    // Only a number of quality 0 counts as a value. A marker passes only while the position is
    // still 0, so a break after the first value throws.
    if (double number = 0; value.GetDouble(&number) && quality == 0) {
      expected.Expect(time, number);
      if (at_first_value && expected.position() == 1) at_first_value();
    } else if (value.tag() != VarTag::kMarker || expected.position() != 0) {
      throw std::runtime_error("a trace holds more than its opening break and the values written");
    }
  }
  // Any failure code ends the loop, but only this one means that the trace was read to its end.
  if (result != ZELTO_E_NO_MORE_DATA) Check(result, "reading");
  // Catches a trace that ends too early, which the comparisons in the loop cannot notice.
  expected.ExpectEnd(count);
}

}  // namespace bench
