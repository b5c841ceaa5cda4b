#include "jxsock/framing.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/critical_section.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"
#include "values/text.h"

namespace jxhist::jxsock {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'J', 'X', 'S', 'K'};
constexpr std::uint8_t kVersion = 1;
constexpr std::string_view kLoopback = "127.0.0.1";

CriticalSection timing_lock;
Timing current_timing GUARDED_BY(timing_lock);

bool ParsePort(std::string_view text, std::uint16_t& port) {
  const auto [end, error] = std::from_chars(text.begin(), text.end(), port);
  return error == std::errc() && end == text.end();
}

bool WriteText(ByteWriter& writer, std::u16string_view text) {
  const std::string bytes = ToUtf8(text);
  if (!std::in_range<std::uint16_t>(bytes.size())) return false;
  writer.Write(static_cast<std::uint16_t>(bytes.size()));
  writer.buffer().Append(bytes.data(), bytes.size());
  return true;
}

std::u16string ReadText(ByteReader& reader) {
  const ByteSpan bytes = reader.ReadBytes(reader.Read<std::uint16_t>());
  return FromUtf8(std::string(bytes.begin(), bytes.end()));
}

}  // namespace

Timing CurrentTiming() {
  const ScopedLock lock(timing_lock);
  return current_timing;
}

void SetTiming(const Timing& timing) {
  const ScopedLock lock(timing_lock);
  current_timing = timing;
}

std::optional<Address> ParseAddress(std::string_view computer) {
  // The resolver would stop at a terminator, and so reach a host other than the one named.
  if (UpToTerminator(computer) != computer) return std::nullopt;

  Address address;
  const std::size_t colon = computer.rfind(':');
  if (colon != std::string_view::npos && !ParsePort(computer.substr(colon + 1), address.port)) {
    return std::nullopt;
  }
  const std::string_view host = computer.substr(0, colon);
  address.host = host.empty() || host == "." ? kLoopback : host;
  return address;
}

std::optional<MessageBuffer> EncodeHello(const Hello& hello) {
  MessageBuffer frame;
  ByteWriter writer(frame);
  writer.WriteBytes(kMagic).Write(kVersion).WriteBytes(hello.identity);
  for (const std::u16string* text : {&hello.kind, &hello.service, &hello.computer}) {
    if (!WriteText(writer, *text)) return std::nullopt;
  }
  return frame;
}

std::optional<Hello> DecodeHello(ByteSpan frame) {
  ByteReader reader(frame);
  if (!std::ranges::equal(reader.ReadBytes(kMagic.size()), kMagic)) return std::nullopt;
  if (reader.Read<std::uint8_t>() != kVersion) return std::nullopt;

  Hello hello;
  std::ranges::copy(reader.ReadBytes(hello.identity.size()), hello.identity.begin());
  hello.kind = ReadText(reader);
  hello.service = ReadText(reader);
  hello.computer = ReadText(reader);
  if (!reader.ok() || !reader.AtEnd()) return std::nullopt;
  return hello;
}

}  // namespace jxhist::jxsock
