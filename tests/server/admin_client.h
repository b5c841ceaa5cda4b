#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness/raw_client.h"
#include "harness/test_server.h"
#include "jxhist/named_table.h"
#include "server/database_client.h"
#include "support/hex.h"
#include "values/text.h"

namespace jxhist::test {

// A client that sets traces up and administers them.
class AdminClient : public DatabaseClient {
 public:
  using Column = std::pair<const char*, std::vector<std::string>>;

  // The command that adds a page to the last MetaBlock. With "01" before it, it starts a new one.
  static std::string NewPage(std::uint32_t first, std::uint32_t last,
                             const std::string& records = "AA") {
    return " 81 2200" +
           Counted("0100" + Time(first) + "0000" + Time(last) + "0403 0102030405060708 " + records);
  }
  static std::string FullPages(std::uint32_t count) {
    std::string commands;
    for (std::uint32_t i = 1; i <= count; ++i) commands += NewPage(i, i, std::string(8000, 'A'));
    return commands;
  }

  static std::string Serialized(const NamedTable& table) {
    MessageBuffer bytes;
    table.GetTable().SerializeTo(bytes, false);
    return ' ' + Hex(bytes);
  }
  static std::string Table(const char* format, const std::vector<Column>& columns) {
    NamedTable table{AString(format)};
    for (const auto& [field, texts] : columns) {
      for (std::uint32_t i = 0; i < texts.size(); ++i) {
        table.SetNamedValue(i, field, VarData(FromUtf8(texts[i]).c_str()));
      }
    }
    return Serialized(table);
  }

  using DatabaseClient::DatabaseClient;

  // The body of the reply. Throws if the request is refused.
  std::string Get(std::uint8_t code, const std::string& body = "") {
    const std::string reply = Ask(code, body);
    if (!reply.starts_with(kOk)) throw std::runtime_error(reply);
    return reply.substr(2);
  }
  NamedTable GetTable(std::uint8_t code, const std::string& body, const char* format) {
    const std::vector<std::uint8_t> bytes = FromHex(Get(code, body));
    std::uint32_t used = 0;
    const VarData table = VarData::DeserializeFrom(
        bytes.data(), static_cast<std::uint32_t>(bytes.size()), &used, false);
    EXPECT_EQ(table.GetElement(0, 0).Compare(VarData(format)), 0);
    return NamedTable(table);
  }

  // These two return the handle, with which the body of a request about the trace starts.
  std::string OpenReader(const std::string& name, std::uint32_t receiver = kReceiver) {
    return HexU32(U32At(Get(0x07, "00010000" + HexText(name) + "00" + HexU32(receiver)), 0));
  }
  std::string OpenWriter(const std::string& name) {
    return HexU32(U32At(Get(0x07, "00030000" + HexText(name) + "04 FF" + HexU32(kReceiver)), 0));
  }
  void Close(const std::string& trace) {
    Send(0x37, trace);
    Get(0x7D);  // the release has no reply of its own to wait for
  }

  void Log(const std::string& name, const std::string& commands,
           const std::string& tail = kNoTail) {
    const std::string trace = OpenWriter(name);
    Get(0x1B, trace + commands + tail);
    Close(trace);
  }

  // What a reader learns of a trace: attributes, MetaBlocks, the last page and the tail.
  std::string Describe(const std::string& name) {
    const std::string trace = OpenReader(name, 0);
    const std::string info = Get(0x0D, trace + "00020000");
    return info + Get(0x11, trace + std::string(44, '0'));
  }

  std::string Delete(const std::vector<std::string>& names) {
    return Ask(0x89, Table("DeleteTracesByURL", {{"Traces", names}}));
  }
  std::int64_t Statistic(const char* field) {
    return GetTable(0x7D, "", "DBStatistics").GetNamedValue(0, field).ToI64();
  }
};

// The base comes first because the client, which is the fixture, connects to it.
struct WithServer {
  TestServer server_;
};

class AdminFixture : public testing::Test, protected WithServer, protected AdminClient {
 protected:
  static constexpr auto kA = R"(\\c\p\a)";
  static constexpr auto kB = R"(\\c\p\b)";
  static constexpr auto kC = R"(\\c\p\c)";

  AdminFixture() : AdminClient(server_, "db") {}
};

}  // namespace jxhist::test
