#include "connection/stages/registration_messages.h"

#include "connection/message_codes.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"
#include "values/packed_string.h"
#include "values/trace_name.h"

namespace jxhist {
namespace {

constexpr std::uint8_t kHasName = 0x1;
constexpr std::uint8_t kHasDatabase = 0x2;

// Events are registered one name at a time.
constexpr std::uint16_t kOneName = 1;

std::u16string TracePart(const std::u16string& name) {
  if (TraceName::Validate(name) != S_OK) return {};
  return TraceName::GetTrace(name).value_or(u"");
}

//   i32 result, which ends the entry if it is a failure
//   u8 flags | server | two unused strings | name, if kHasName | database, if kHasDatabase
std::optional<Registration> ReadEntry(ByteReader& reader) {
  if (Failed(reader.Read<HRESULT>())) return std::nullopt;
  const auto flags = reader.Read<std::uint8_t>();
  const bool has_name = (flags & kHasName) != 0;
  const bool has_database = (flags & kHasDatabase) != 0;

  Registration entry;
  entry.server = ReadPackedString(reader);
  ReadPackedString(reader);
  ReadPackedString(reader);
  if (has_name) entry.name = ReadPackedString(reader);
  if (has_database) entry.database = ReadPackedString(reader);
  if (!has_name || !has_database) return std::nullopt;
  return entry;
}

}  // namespace

//   traces  u8 code | u16 n | computer | process | n trace paths
//   events  u8 code | u16 1 | whole name
MessageBuffer BuildRegistration(const RequestGroup& batch) {
  const ConnectRequest& first = *batch.front();
  MessageBuffer message;
  ByteWriter writer(message);
  if (!first.is_trace) {
    writer.Write(RegistrationCode::kRegisterEvents).Write(kOneName);
    WritePackedString(message, first.name);
    return message;
  }
  writer.Write(RegistrationCode::kRegisterTraces).Write(static_cast<std::uint16_t>(batch.size()));
  WritePackedString(message, first.ComputerKey());
  WritePackedString(message, first.ServiceKey());
  for (const RequestPtr& request : batch) WritePackedString(message, TracePart(request->name));
  return message;
}

//   traces  u8 code | u16 n | n entries
//   events  u8 code | one entry
std::vector<std::optional<Registration>> ParseRegistrationReply(ByteSpan reply, bool is_trace,
                                                                std::size_t count) {
  ByteReader reader(reply);
  if (reader.Read<RegistrationCode>() != RegistrationCode::kReply) reader.Fail();
  if (is_trace && reader.Read<std::uint16_t>() != count) reader.Fail();

  std::vector<std::optional<Registration>> entries(count);
  for (auto& entry : entries) entry = ReadEntry(reader);
  if (!reader.ok()) entries.assign(count, std::nullopt);
  return entries;
}

}  // namespace jxhist
