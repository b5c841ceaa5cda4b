#pragma once

#include <cstdint>

#include "connection/message_codes.h"
#include "jxhist/result.h"
#include "values/byte_reader.h"
#include "values/message_buffer.h"

// The header of every message on a database connection:
//
//   request      u32 id | u8 code | body
//   reply        u32 id | u8 code + 1 | u8 status | body, or u32 result if the status is not 0
//   error reply  u32 id | u8 0 | u32 result
//
// A message that the server sends on its own has the id of a SocketReceiver.
namespace jxhist {

// The start of a request. The socket fills in the id.
MessageBuffer NewRequest(RequestCode code);
void SetRequestId(MessageBuffer& request, std::uint32_t id);
RequestCode RequestCodeOf(const MessageBuffer& request);

// Checks the header at the reader and returns the message's result.
// After S_OK the reader is on the body.
HRESULT VerifyMessageHeaders(ByteReader& reader, std::uint32_t id, ReplyCode code);

// The answer to a request, with its header checked.
class Reply {
 public:
  Reply(MessageBuffer message, std::uint32_t id, ReplyCode code);
  // The answer to a request that could not be sent, or whose connection ended first.
  explicit Reply(HRESULT failure);

  HRESULT result() const { return result_; }
  bool failed() const { return Failed(result_); }
  // False for a request that failed here, without a word from the server.
  bool answered() const { return message_.Size() > 0; }

  // Reads the body. Only a reply whose status is 0 has one; on any other, every read fails.
  ByteReader& body() { return body_; }
  // The result once the body has been read: ZELTO_E_BAD_REPLY if it was short or invalid.
  HRESULT Finish() const { return failed() || body_.ok() ? result_ : ZELTO_E_BAD_REPLY; }

  // The same message, checked against another code.
  Reply As(ReplyCode code) const;

 private:
  MessageBuffer message_;
  std::uint32_t id_ = 0;
  ByteReader body_;
  HRESULT result_;
};

}  // namespace jxhist
