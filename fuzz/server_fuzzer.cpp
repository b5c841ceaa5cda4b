// What clients send to a server, as frames. A hello ends the connection before it and opens the
// next. The server starts from the plant database, and hands out its handles from 1.

#include <optional>
#include <vector>

#include "connection/reply.h"
#include "fuzz/support/memory_connection.h"
#include "fuzz/support/plant.h"
#include "jxsock/frame_reader.h"
#include "platform/event.h"
#include "server/server.h"
#include "support/temp_dir.h"
#include "values/byte_writer.h"
#include "values/jxdynam/formats.h"

namespace jxhist::fuzz {
namespace {

using jxsock::TcpSocket;

// The framing reads only from a socket.
std::vector<MessageBuffer> CutIntoMessages(ByteSpan input) {
  static jxsock::Address address{"127.0.0.1", 0};
  static const TcpSocket listener = TcpSocket::Listen(address);
  const std::optional client = TcpSocket::Connect(address, test::kPatience, {});
  Check(client.has_value());
  const std::optional server = listener.Accept();
  Check(server && client->Write(input));
  client->Shutdown();

  std::vector<MessageBuffer> messages;
  jxsock::FrameReader reader(*server);
  while (auto message = reader.Next()) messages.push_back(std::move(*message));
  // The client answers this with a reset. An orderly end would take up its port for a minute.
  const std::uint8_t byte = 0;
  server->Write({&byte, 1});
  return messages;
}

class Client {
 public:
  Client(keldrin::Catalog& catalog, const jxsock::Hello& hello)
      : is_database_(hello.kind != jxsock::kRegistrationKind),
        connection_(catalog, hello, [this](ByteSpan message) { Receive(message); }) {}

  void Send(ByteSpan request) {
    connection_.Handle(request);
    if (flushed_) AwaitQueries(request);
    flushed_ = false;
  }

 private:
  // Queries are answered in order, on a thread that the end of the connection would cut short.
  void AwaitQueries(ByteSpan flush) {
    ByteReader header(flush);
    header.Skip(sizeof(std::uint32_t) + sizeof(RequestCode));
    MessageBuffer request = NewRequest(RequestCode::kFlushEvents);
    ByteWriter writer(request);
    writer.Write(header.Read<keldrin::Handle>()).Write(kOwnChannel);
    writer.Write(EventOpcode::kRequestU).Write<std::uint32_t>(sizeof(std::uint64_t));
    writer.Write<std::uint64_t>(0);
    connection_.Handle(request.Bytes());
    Check(queries_answered_.WaitFor(test::kPatience));
  }

  void Receive(ByteSpan message) {
    ByteReader reader(message);
    const auto id = reader.Read<std::uint32_t>();
    const auto code = reader.Read<ReplyCode>();
    if (is_database_ && code == ReplyTo(RequestCode::kFlushEvents)) flushed_ = true;
    if (id == kOwnChannel) queries_answered_.Set();
  }

  static constexpr std::uint32_t kOwnChannel = 0xFFFFFFFF;

  const bool is_database_;
  bool flushed_ = false;
  Event queries_answered_;
  MemoryConnection connection_;
};

}  // namespace

void Fuzz(ByteSpan input) {
  const test::TempDir folder;
  CopyPlant(folder.path());
  const KeldrinFormats formats;
  keldrin::Catalog catalog(folder.path(), keldrin::ServerOptions().keep_unused);

  std::optional<Client> client;
  for (const MessageBuffer& message : CutIntoMessages(input)) {
    if (const auto hello = jxsock::DecodeHello(message.Bytes())) {
      client.emplace(catalog, *hello);
    } else if (client) {
      client->Send(message.Bytes());
    }
  }
}

}  // namespace jxhist::fuzz
