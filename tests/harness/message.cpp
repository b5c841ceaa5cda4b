#include "harness/message.h"

#include "values/byte_writer.h"

namespace jxhist::test {
namespace {

constexpr std::uint8_t kStatusOk = 0;
constexpr std::uint8_t kStatusFailed = 1;

ByteReader AtCode(const Message& message) {
  ByteReader reader(message.bytes.Bytes());
  if (!message.registration) reader.Skip(sizeof(std::uint32_t));
  return reader;
}

MessageBuffer StartReply(const Message& request, std::uint8_t status) {
  const auto code = static_cast<RequestCode>(request.request_code.value());
  return ServerMessage(request.id(), ReplyTo(code), {&status, 1});
}

}  // namespace

std::uint32_t Message::id() const {
  return registration ? 0 : ByteReader(bytes.Bytes()).Read<std::uint32_t>();
}

std::uint8_t Message::code() const { return AtCode(*this).Read<std::uint8_t>(); }

ByteSpan Message::body() const {
  ByteReader reader = AtCode(*this);
  reader.Skip(sizeof(std::uint8_t));
  return reader.Rest();
}

Match::Match(RequestCode code)
    : predicate_([code](const Message& message) {
        return !message.registration && message.request_code == static_cast<std::uint8_t>(code);
      }) {}

Match::Match(RegistrationCode code)
    : predicate_([value = static_cast<std::uint8_t>(code)](const Message& message) {
        return message.registration && (message.request_code == value || message.code() == value);
      }) {}

Match::Match(ReplyCode code)
    : predicate_([code](const Message& message) {
        return !message.registration && message.code() == static_cast<std::uint8_t>(code);
      }) {}

Match Match::Nth(std::size_t occurrence) const {
  Match match = *this;
  match.to_skip_ = occurrence - 1;
  return match;
}

Match Match::Times(std::size_t count) const {
  Match match = *this;
  match.to_fire_ = count;
  return match;
}

bool Match::Fires(const Message& message) {
  if (to_fire_ == 0 || !predicate_(message)) return false;
  if (to_skip_ > 0) {
    --to_skip_;
    return false;
  }
  --to_fire_;
  return true;
}

MessageBuffer SuccessReply(const Message& request, ByteSpan body) {
  MessageBuffer reply = StartReply(request, kStatusOk);
  ByteWriter(reply).WriteBytes(body);
  return reply;
}

MessageBuffer StatusReply(const Message& request, HRESULT result) {
  MessageBuffer reply = StartReply(request, kStatusFailed);
  ByteWriter(reply).Write(result);
  return reply;
}

MessageBuffer ErrorReply(const Message& request, HRESULT result) {
  MessageBuffer reply = ServerMessage(request.id(), ReplyCode::kError);
  ByteWriter(reply).Write(result);
  return reply;
}

MessageBuffer ServerMessage(std::uint32_t id, ReplyCode code, ByteSpan rest) {
  MessageBuffer message;
  ByteWriter(message).Write(id).Write(static_cast<std::uint8_t>(code)).WriteBytes(rest);
  return message;
}

}  // namespace jxhist::test
