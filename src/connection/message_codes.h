#pragma once

#include <cstdint>

// The codes of the Keldrin protocol. This is all that the client and the server share of it.
namespace jxhist {

// What a message on a registration connection starts with.
enum class RegistrationCode : std::uint8_t {
  kRegisterEvents = 0x16,
  kReply = 0x19,
  kRegisterTraces = 0x1D,
};

// What the client sends on a database connection.
enum class RequestCode : std::uint8_t {
  kOpenDataBase = 0x01,
  kOpenTrace = 0x07,
  kRequestWritePermissions = 0x09,
  kReleaseWriter = 0x0B,  // not answered
  kGetInfo = 0x0D,
  kSetInfo = 0x0F,
  kRefreshMetablocks = 0x11,
  kEnumerateMetablocks = 0x15,
  kGetPage = 0x17,
  kFlushPage = 0x1B,
  kGetFirstLoggingPage = 0x1F,
  kReleaseTrace = 0x37,     // not answered
  kReleaseDataBase = 0x39,  // not answered
  kFlushEvents = 'W',
  kTraceNames = 0x67,
  kOpenTraces = 'u',
  kTraceStatistics = 0x7B,
  kDBStatistics = 0x7D,
  kArchiveStart = 0x7F,
  kDeleteDatabase = 0x81,
  kRenameTraces = 0x83,
  kArchiveStep = 0x87,
  kDeleteTraces = 0x89,
  kCompactStep = 0x8B,
  kArchiveStop = 0x8D,
  kSetCurrentFolder = 0x97,
  kSetCurrentFolderToLeaf = 0x99,
  kServerVersion = 0xFD,
};

// What the server sends on a database connection, beside the codes of ReplyTo.
enum class ReplyCode : std::uint8_t {
  kError = 0x00,
  kMetablockUpdate = 'Q',
  kMetablocksChanged = 's',
  kWritePermission = 'y',  // has no status byte
  kServerVersion = 0xFE,   // has no status byte
};

// What the body of a kFlushEvents request is made of.
enum class EventOpcode : std::uint8_t {
  kRecords = '=',
  kQuery = '?',
  kQueryAll = 'A',
  kTextG = 'G',
  kRequestU = 'U',
  kQueryFrom = ']',
  kLoggersPresent = 'c',  // has no length and no payload
  kLoggersGone = 'e',     // has no length and no payload
  kTextQ = 'q',
  kQueryAtTime = 'w',
  kDeleteEvents = 0x9B,
  kWriteRecords = 0x9D,
};

// What the server sends to an event channel, apart from the replies to its flushes.
enum class EventMessageCode : std::uint8_t {
  kQueryEnded = 0x40,
  kQueryAllRecords = 'O',
  kServerValue = 'Y',
  kQueryRecords = '[',
  kQueryFromRecords = '_',
  kRequestUAnswer = 'a',
  kRecordsAtTime = 'x',
  kEventsDeleted = 0x9C,
  kRecordsWritten = 0x9E,
};

constexpr ReplyCode ReplyTo(RequestCode request) {
  return static_cast<ReplyCode>(static_cast<std::uint8_t>(request) + 1);
}

}  // namespace jxhist
