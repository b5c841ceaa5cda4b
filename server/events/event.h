#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/byte_reader.h"
#include "values/byte_writer.h"

namespace keldrin {

// Names a stored event within its database, and is not given to another after it is deleted.
using EventId = std::uint64_t;
// Units of 100 ns since 1601.
using EventTime = std::uint64_t;

// Why a record is in the answer to a query.
enum class EventKind : std::uint8_t { kEvent = 1, kSet = 2, kReset = 3, kAcknowledged = 4 };

// An event or an alarm, or the part of an alarm that its reset or acknowledgement adds. A field
// that the mask does not name is zero or empty. Bits that have no name here are kept as they come.
struct Event {
  enum Bit : std::uint32_t {
    kId = 0x1,
    kAlarm = 0x2,
    kSetTime = 0x4,
    kResetTime = 0x8,
    kAckTime = 0x10,
    kEventTime = 0x20,
    kPriority = 0x40,
    kUser = 0x80,
    kAckUser = 0x100,
    kAckComment = 0x200,
    kProcess = 0x400,
    kTagName = 0x800,
    kAreas = 0x1000,
    kDescription = 0x2000,
    kExtraText = 0x4000,
    kReportAck = 0x8000,
    kUnflaggedReset = 0x40000,
    kSystem = 0x100000,
  };

  // The form that clients send, and the one that they are sent. The orders of the fields differ.
  static Event Read(jxhist::ByteReader& reader);
  void Write(jxhist::ByteWriter& writer, EventKind kind) const;

  bool Has(Bit bit) const { return (mask & bit) != 0; }

  std::uint32_t mask = 0;
  EventId id = 0;
  EventTime time = 0;  // under kSetTime or kEventTime
  EventTime reset_time = 0;
  EventTime ack_time = 0;
  std::uint32_t priority = 0;
  std::u16string user{};
  std::u16string ack_user{};
  std::u16string ack_comment{};
  std::u16string process{};
  std::u16string tag_name{};
  std::vector<std::u16string> areas{};
  std::u16string description{};
  std::u16string extra_text{};
};

// A PackedString.
std::u16string ReadText(jxhist::ByteReader& reader);

// u32 n | n texts
std::vector<std::u16string> ReadAreas(jxhist::ByteReader& reader);
void WriteAreas(jxhist::ByteWriter& writer, const std::vector<std::u16string>& areas);

}  // namespace keldrin
