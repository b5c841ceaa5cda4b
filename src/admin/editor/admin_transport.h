#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "connection/database_link.h"
#include "connection/library_ref.h"
#include "connection/reply.h"
#include "jxhist/named_table.h"

namespace jxhist {

// Carries the administration requests of one database. It connects when the first is sent.
class AdminTransport {
 public:
  static constexpr std::int32_t kUnknownVersion = -1;

  // Throws Exception with E_UNEXPECTED if the library is not started.
  AdminTransport(std::u16string_view server, std::u16string_view database);

  const std::u16string& server() const { return link_.server(); }
  const std::u16string& database() const { return link_.database(); }

  // Opens the database unless it is open on the present connection. ZELTO_E_DISCONNECTED while
  // there is none.
  HRESULT Connect();

  // Connects, sends the request and waits for its reply.
  Reply SendRequest(RequestCode code, ByteSpan payload = {});
  Reply SendRequest(RequestCode code, const NamedTable& payload);

  // The protocol version of any server, or kUnknownVersion if its answer held none. A query that
  // gets no answer fails, with ZELTO_E_DISCONNECTED if the connection is lost. The database's own
  // server is asked only until it has answered with a version.
  HRESULT GetServerVersion(std::u16string_view server, std::int32_t& version);

 private:
  LibraryRef library_;
  DatabaseLink link_;
  std::int32_t version_ = kUnknownVersion;
};

// Replaces `table` by the one that is the body of `reply`. A failure leaves it as it was.
HRESULT ReadTable(Reply reply, NamedTable& table);

}  // namespace jxhist
