/*
 * Writes request headers and checks those of replies, so that a caller gets one HRESULT and a
 * reader placed on the body. ReadHeader does the checking for both VerifyMessageHeaders, on the
 * caller's reader, and Reply, which keeps its message so that As can check it again. NewRequest
 * writes a zero id, which SetRequestId later overwrites in place.
 */
#include "connection/reply.h"

#include <utility>

#include "values/byte_writer.h"

namespace jxhist {
namespace {

constexpr std::uint32_t kNoId = 0;
constexpr std::uint8_t kStatusSuccess = 0;

struct MessageHeader {
  HRESULT result;
  bool has_body = false;
};

// Leaves the reader on the result.
MessageHeader PeekResult(const ByteReader& reader) {
  // With fewer than four bytes left there is no result to read, and the message counts as a bad
  // reply.
  return {reader.remaining() >= sizeof(HRESULT) ? reader.Peek<HRESULT>() : ZELTO_E_BAD_REPLY};
}

MessageHeader ReadHeader(ByteReader& reader, std::uint32_t id, ReplyCode expected) {
  if (reader.remaining() < sizeof id || reader.Peek<std::uint32_t>() != id) {
    return {ZELTO_E_BAD_REPLY};
  }
  reader.Skip(sizeof id);

  const auto code = reader.Peek<ReplyCode>();
  // A kGetInfo request, 0x0D, expects 0x0E; 0x00 is accepted as well, and any other code is a bad
  // reply.
  if (code != expected && code != ReplyCode::kError) return {ZELTO_E_BAD_REPLY};
  reader.Skip(sizeof code);
  if (code == ReplyCode::kError) return PeekResult(reader);

  if (code != ReplyCode::kServerVersion && reader.Read<std::uint8_t>() != kStatusSuccess) {
    return PeekResult(reader);
  }
  if (!reader.ok()) return {ZELTO_E_BAD_REPLY};
  return {S_OK, true};
}

}  // namespace

MessageBuffer NewRequest(RequestCode code) {
  MessageBuffer request;
  ByteWriter(request).Write(kNoId).Write(code);
  return request;
}

void SetRequestId(MessageBuffer& request, std::uint32_t id) { ByteWriter(request).Patch(0, id); }

RequestCode RequestCodeOf(const MessageBuffer& request) {
  ByteReader reader(request.Bytes());
  reader.Skip(sizeof kNoId);
  return reader.Read<RequestCode>();
}

HRESULT VerifyMessageHeaders(ByteReader& reader, std::uint32_t id, ReplyCode code) {
  return ReadHeader(reader, id, code).result;
}

Reply::Reply(MessageBuffer message, std::uint32_t id, ReplyCode code)
    : message_(std::move(message)), id_(id) {
  ByteReader reader(message_.Bytes());
  const MessageHeader header = ReadHeader(reader, id, code);
  result_ = header.result;
  if (header.has_body) body_ = reader;
}

Reply::Reply(HRESULT failure) : result_(failure) {}

Reply Reply::As(ReplyCode code) const {
  // A zero id means that there is no message to check again, only a failure, which is the same
  // under every code.
  return id_ == kNoId ? Reply(result_) : Reply(message_, id_, code);
}

}  // namespace jxhist
