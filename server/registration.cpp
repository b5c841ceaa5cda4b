#include "server/registration.h"

#include <cstdint>
#include <string>

#include "connection/message_codes.h"
#include "server/request.h"
#include "values/packed_string.h"
#include "values/trace_name.h"

namespace keldrin {
namespace {

using jxhist::ByteReader;
using jxhist::ByteWriter;
using jxhist::MessageBuffer;
using jxhist::ReadPackedString;
using jxhist::RegistrationCode;
using jxhist::TraceName;

constexpr std::uint8_t kHasName = 0x1;
constexpr std::uint8_t kHasDatabase = 0x2;

// Entry: i32 result, and unless that is a failure:
//
//   u8 flags | server | two texts that clients pass over | resolved name | database
void WriteEntry(ByteWriter& reply, HRESULT result, std::u16string_view server,
                std::u16string_view name, std::u16string_view process) {
  reply.Write(result);
  if (jxhist::Failed(result)) return;
  reply.Write<std::uint8_t>(kHasName | kHasDatabase);
  for (const std::u16string_view text : {server, server, process, name, process}) {
    jxhist::WritePackedString(reply.buffer(), text);
  }
}

// Request: u16 n | computer | process | n paths. Reply: u16 n | n entries.
void RegisterTraces(ByteReader& request, ByteWriter& reply, std::u16string_view server) {
  const auto count = request.Read<std::uint16_t>();
  const std::u16string computer = ReadPackedString(request);
  const std::u16string process = ReadPackedString(request);
  const std::u16string prefix = u"\\\\" + computer + u'\\' + process + u'\\';
  reply.Write(count);
  for (int i = 0; i < count; ++i) {
    const std::u16string name = prefix + ReadPackedString(request);
    if (!request.ok()) return;
    WriteEntry(reply, TraceName::Validate(name), server, name, process);
  }
}

// Request: u16 1 | a name, which may stop after its process. Reply: one entry.
void RegisterEvents(ByteReader& request, ByteWriter& reply, std::u16string_view server) {
  if (request.Read<std::uint16_t>() != 1) request.Fail();
  const std::u16string name = ReadPackedString(request);
  const std::u16string process = TraceName::GetProcess(name).value_or(u"");
  const HRESULT result = process.empty() ? TraceName::Validate(name) : jxhist::S_OK;
  // Events are stored and found under the resolved name, so it leaves out the computer's spelling.
  WriteEntry(reply, result, server, process, process);
}

}  // namespace

// Both the request and the reply start with their code. They have no id.
MessageBuffer AnswerRegistration(jxhist::ByteSpan message, std::u16string_view server) {
  ByteReader request(message);
  MessageBuffer answer;
  ByteWriter reply(answer);
  reply.Write(RegistrationCode::kReply);
  switch (request.Read<RegistrationCode>()) {
    case RegistrationCode::kRegisterTraces:
      RegisterTraces(request, reply, server);
      break;
    case RegistrationCode::kRegisterEvents:
      RegisterEvents(request, reply, server);
      break;
    default:
      return ErrorReply(0, kUnknownRequest);
  }
  return request.ok() && request.AtEnd() ? answer : ErrorReply(0, kMalformed);
}

}  // namespace keldrin
