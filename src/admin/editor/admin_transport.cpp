#include "admin/editor/admin_transport.h"

#include "values/byte_writer.h"
#include "values/text.h"

namespace jxhist {
namespace {

// Tables travel in the full binary form.
constexpr bool kCompact = false;

// Request: empty. Reply: u8 unused | u8 version.
//
// A server that answers with anything but a version is too old to know the request. A query that
// gets no answer at all says nothing about the server, and fails.
HRESULT QueryServerVersion(DatabaseLink& link, std::int32_t& version) {
  MessageBuffer request = NewRequest(RequestCode::kServerVersion);
  Reply reply = link.Request(request, link.connection());
  if (!reply.answered()) return reply.result();
  reply.body().Skip(sizeof(std::uint8_t));
  const auto sent = reply.body().Read<std::uint8_t>();
  version = reply.Finish() == S_OK ? sent : AdminTransport::kUnknownVersion;
  return S_OK;
}

}  // namespace

AdminTransport::AdminTransport(std::u16string_view server, std::u16string_view database)
    : link_(library_.sockets(), std::u16string(server), std::u16string(database)) {}

HRESULT AdminTransport::Connect() {
  // The link knows which connection its handle is good for, so it needs no status reports.
  if (const HRESULT result = link_.Connect(/*receiver=*/nullptr); Failed(result)) return result;
  return link_.OpenDataBase(/*read_only=*/false);
}

// Request: u32 database handle | payload.
Reply AdminTransport::SendRequest(RequestCode code, ByteSpan payload) {
  if (const HRESULT result = Connect(); Failed(result)) return Reply(result);
  const DataBaseHandle database = link_.handle();
  MessageBuffer request = NewRequest(code);
  ByteWriter(request).Write(database.value);
  request.Append(payload.data(), payload.size());
  return link_.Request(request, database.connection);
}

Reply AdminTransport::SendRequest(RequestCode code, const NamedTable& payload) {
  MessageBuffer bytes;
  payload.GetTable().SerializeTo(bytes, kCompact);
  return SendRequest(code, bytes.Bytes());
}

HRESULT AdminTransport::GetServerVersion(std::u16string_view server, std::int32_t& version) {
  version = kUnknownVersion;
  if (!EqualNoCase(server, link_.server())) {
    DatabaseLink other(library_.sockets(), std::u16string(server), /*database=*/{});
    const HRESULT result = other.Connect(/*receiver=*/nullptr);
    return result == S_OK ? QueryServerVersion(other, version) : result;
  }
  if (version_ == kUnknownVersion) {
    if (const HRESULT result = Connect(); result != S_OK) return result;
    if (const HRESULT result = QueryServerVersion(link_, version_); result != S_OK) return result;
  }
  version = version_;
  return S_OK;
}

HRESULT ReadTable(Reply reply, NamedTable& table) {
  if (reply.failed()) return reply.result();
  const ByteSpan body = reply.body().Rest();
  try {
    std::uint32_t used = 0;
    table = NamedTable(VarData::DeserializeFrom(
        body.data(), static_cast<std::uint32_t>(body.size()), &used, kCompact));
  } catch (const DeserializationErrorException&) {
    return ZELTO_E_BAD_REPLY;
  }
  return reply.result();
}

}  // namespace jxhist
