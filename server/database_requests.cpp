#include "server/database_requests.h"

#include <cstdint>
#include <string>

namespace keldrin {
namespace {

constexpr std::uint8_t kProtocolVersion = 2;

}  // namespace

// Request: name | u8 read only. Reply: u32 database handle.
void HandleOpenDataBase(Request& request) {
  const std::u16string name = request.ReadText();
  const bool read_only = request.body().Read<std::uint8_t>() != 0;
  request.EndOfBody();

  // The client shares the handle with its writers, so "read only" can only mean "do not create".
  Catalog& catalog = request.catalog();
  const auto if_missing = read_only ? Catalog::IfMissing::kRefuse : Catalog::IfMissing::kCreate;
  request.reply().Write(catalog.AddHandle(catalog.Open(name, if_missing), request.connection()));
}

// Request: u32 database handle. No reply.
void HandleReleaseDataBase(Request& request) {
  const auto handle = request.body().Read<Handle>();
  request.EndOfBody();
  request.SendNothing();
  request.catalog().Release(handle);
}

// Request: empty. Reply: u8 0 | u8 version.
void HandleServerVersion(Request& request) {
  request.EndOfBody();
  request.reply().Write(std::uint8_t{0}).Write(kProtocolVersion);
}

}  // namespace keldrin
