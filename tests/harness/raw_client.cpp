#include "harness/raw_client.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/hex.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"

namespace jxhist::test {

std::string HexU32(std::uint32_t value) {
  MessageBuffer field;
  ByteWriter(field).Write(value);
  return ' ' + Hex(field) + ' ';
}

std::string HexText(std::string_view text) {
  if (text.size() > 31) throw std::length_error("the text needs a longer header");
  std::vector<std::uint8_t> field{static_cast<std::uint8_t>(text.size() << 3)};
  for (const char c : text) field.push_back(static_cast<std::uint8_t>(c));
  field.push_back(0);
  return ' ' + Hex(field) + ' ';
}

std::uint32_t U32At(std::string_view hex, std::size_t offset) {
  const std::vector<std::uint8_t> bytes = FromHex(hex);
  ByteReader reader(bytes);
  reader.Seek(offset);
  return reader.Read<std::uint32_t>();
}

std::string Bytes(std::string_view hex) { return Hex(FromHex(hex)); }

jxsock::Hello RawClient::NewHello() {
  static std::atomic<std::uint32_t> count = 0;
  jxsock::Hello hello{.kind = u"KELDRIN", .service = u"Keldrin", .computer = u"srv"};
  const std::uint32_t number = ++count;
  std::memcpy(hello.identity.data(), &number, sizeof number);
  return hello;
}

RawClient::RawClient(std::uint16_t port, const jxsock::Hello& hello)
    : stream_(jxsock::FrameStream::Connect({"127.0.0.1", port})) {
  if (stream_ == nullptr) throw std::runtime_error("the server cannot be reached");
  if (Ask(Hex(jxsock::EncodeHello(hello).value())) != "00") {
    throw std::runtime_error("the hello was refused");
  }
}

void RawClient::Send(std::string_view hex) { stream_->Send(FromHex(hex)); }

std::string RawClient::Receive() { return Hex(stream_->Receive().value_or(MessageBuffer())); }

std::string RawClient::Ask(std::string_view hex) {
  Send(hex);
  return Receive();
}

std::string RawClient::OpenDataBase(std::string_view name) {
  const std::string reply = Ask("01000000 01" + HexText(name) + "00");
  if (!reply.starts_with("01 00 00 00 02 00")) throw std::runtime_error("refused: " + reply);
  return HexU32(U32At(reply, 6));
}

}  // namespace jxhist::test
