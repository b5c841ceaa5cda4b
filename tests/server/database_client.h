#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness/raw_client.h"
#include "harness/test_server.h"
#include "support/hex.h"

namespace jxhist::test {

inline constexpr std::uint32_t kReceiver = 0x11;
inline constexpr auto kNoTail = " 05 ";

// What DatabaseClient::Ask returns.
inline constexpr auto kOk = "ok";
inline constexpr auto kMalformed = "refused 57 00 07 80";
inline constexpr auto kHasWriter = "refused 05 00 07 80";
inline constexpr auto kNotFound = "refused 02 00 07 80";
inline constexpr auto kBadHandle = "refused 06 00 07 80";

// Fields of a request, in hex.
inline std::string U16(std::size_t value) {
  return HexU32(static_cast<std::uint32_t>(value)).substr(0, 7);
}
inline std::string Time(std::uint32_t time) { return HexU32(time) + "00000000 "; }
inline std::string Counted(const std::string& hex) { return U16(FromHex(hex).size()) + hex; }

// One connection with one database open, whose handle starts the body of each request.
class DatabaseClient {
 public:
  DatabaseClient(const TestServer& server, std::string_view database)
      : client_(server.port()), database_(client_.OpenDataBase(database)) {}

  std::string Receive() { return client_.Receive(); }
  void Send(std::uint8_t code, const std::string& body = "") {
    client_.Send("07000000" + HexU32(code).substr(0, 4) + database_ + body);
  }
  // "ok" and the body of the reply, or "refused" and the result, or else all that came.
  std::string Ask(std::uint8_t code, const std::string& body = "") {
    Send(code, body);
    const std::string reply = Receive();
    const std::string accepted = Bytes("07000000" + U16(code + 1U));
    const std::string refused = Bytes("07000000 00");
    if (reply.starts_with(accepted)) return kOk + reply.substr(accepted.size());
    return reply.starts_with(refused) ? "refused" + reply.substr(refused.size()) : reply;
  }

 private:
  RawClient client_;
  std::string database_;
};

}  // namespace jxhist::test
