/*
 * Builds message headers and takes a request from its bytes to at most one answer: the constructor
 * prepares the reply, and Settle lets only the first answer through.
 */
#include "server/request.h"

#include <utility>

#include "values/packed_string.h"

namespace keldrin {

using jxhist::ByteWriter;
using jxhist::MessageBuffer;
using jxhist::ReplyCode;

MessageBuffer NewMessage(std::uint32_t id, ReplyCode code) {
  MessageBuffer message;
  ByteWriter writer(message);
  writer.Write(id).Write(code);
  if (code != ReplyCode::kServerVersion && code != ReplyCode::kWritePermission) {
    writer.Write(Status::kOk);
  }
  return message;
}

MessageBuffer ErrorReply(std::uint32_t id, HRESULT result) {
  MessageBuffer message;
  ByteWriter(message).Write(id).Write(ReplyCode::kError).Write(result);
  return message;
}

// Members are initialized in declaration order, so body_ yields the id, then the code, and reply_
// is built from both.
Request::Request(Catalog& catalog, Connection& connection, jxhist::ByteSpan message)
    : catalog_(catalog),
      connection_(connection),
      body_(message),
      id_(body_.Read<std::uint32_t>()),
      code_(body_.Read<jxhist::RequestCode>()),
      reply_(NewMessage(id_, jxhist::ReplyTo(code_))) {}

std::u16string Request::ReadText() { return jxhist::PackedString::Read(body_).ToWide(); }

std::shared_ptr<Database> Request::ReadDatabase() {
  const auto handle = body_.Read<Handle>();
  // A body cut short is refused before its handle is looked up.
  Require(body_.ok(), kMalformed);
  return catalog_.Find(handle);
}

void Request::EndOfBody() const { Require(body_.ok() && body_.AtEnd(), kMalformed); }

void Request::Settle(const MessageBuffer& answer) {
  // The flag is set before the send, so if Send throws, a later SendError does nothing.
  if (!std::exchange(settled_, true)) connection_.Send(answer);
}

}  // namespace keldrin
