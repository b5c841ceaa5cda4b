#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "connection/message_codes.h"
#include "server/catalog.h"
#include "server/connection.h"
#include "server/refusal.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"

// The messages of a database connection:
//
//   request      u32 id | u8 code | body
//   reply        u32 id | u8 code + 1 | u8 status 0 | body
//   error reply  u32 id | u8 0 | u32 result
//
// A message that the server sends on its own has an id that the client gave it, a ReceiverId.
namespace keldrin {

using ReceiverId = std::uint32_t;

// Whether a reply, or an entry of one, is followed by its body or by a result code.
enum class Status : std::uint8_t { kOk = 0, kFailed = 1 };

// The header of a reply or of an unsolicited message, with the status byte if the code has one.
jxhist::MessageBuffer NewMessage(std::uint32_t id, jxhist::ReplyCode code);
jxhist::MessageBuffer ErrorReply(std::uint32_t id, HRESULT result);

// One request, as its handler sees it. A handler reads the body, calls EndOfBody, does its work in
// a Transaction and writes the body of the reply. If it throws, an error reply is sent instead.
class Request {
 public:
  // `message` outlives the request.
  Request(Catalog& catalog, Connection& connection, jxhist::ByteSpan message);

  Catalog& catalog() const { return catalog_; }
  Connection& connection() const { return connection_; }
  jxhist::RequestCode code() const { return code_; }

  jxhist::ByteReader& body() { return body_; }
  // Reads a PackedString.
  std::u16string ReadText();
  // Reads a database handle, and refuses one that is not open.
  std::shared_ptr<Database> ReadDatabase();
  // Refuses a body that was short or invalid, or has bytes left.
  void EndOfBody() const;

  // Appends to the reply, whose header is written already.
  jxhist::ByteWriter reply() { return jxhist::ByteWriter(reply_); }

  // The first of these four settles the request, and later ones do nothing. The reply is sent when
  // the handler returns, so it calls SendReply only to get ahead of other messages.
  void SendReply() { Settle(reply_); }
  // A reply with another code than the usual one, and no body.
  void SendCode(jxhist::ReplyCode code) { Settle(NewMessage(id_, code)); }
  void SendError(HRESULT result) { Settle(ErrorReply(id_, result)); }
  void SendNothing() { settled_ = true; }

 private:
  void Settle(const jxhist::MessageBuffer& answer);

  Catalog& catalog_;
  Connection& connection_;
  jxhist::ByteReader body_;
  const std::uint32_t id_;
  const jxhist::RequestCode code_;
  jxhist::MessageBuffer reply_;
  bool settled_ = false;
};

}  // namespace keldrin
