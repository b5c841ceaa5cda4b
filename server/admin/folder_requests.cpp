#include "server/admin/folder_requests.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/traces/trace_table.h"
#include "values/packed_string.h"
#include "values/trace_name.h"

namespace keldrin {
namespace {

using jxhist::ByteWriter;
using jxhist::TraceName;

constexpr std::uint16_t kFolder = 0x1;
constexpr std::uint16_t kTrace = 0x2;

struct Entry {
  std::u16string name;
  std::uint16_t kind = 0;
};

// By TraceName::SortKey, in which the key of a folder starts the keys of all that it holds.
using Listing = std::map<std::u16string, Entry>;

enum class Depth { kChildren, kAllTraces };

// A folder is the root, or a trace name that may stop after its computer or its process.
void RequireFolderName(std::u16string_view path) {
  if (path == u"\\" || path == u"\\\\") return;
  const HRESULT result = TraceName::Validate(path);
  Require(!jxhist::Failed(result) || result == jxhist::ZELTO_E_NAME_COMPUTER_ONLY ||
              result == jxhist::ZELTO_E_NAME_PROCESS_ONLY,
          result);
}

void Add(Listing& listing, std::u16string_view name, std::uint16_t kind) {
  Entry& entry = listing[TraceName::SortKey(name)];
  if (entry.name.empty()) entry.name = name;
  entry.kind |= kind;
}

// Adds the entry through which a folder of `level` segments leads to a trace other than itself.
void AddChild(Listing& listing, std::u16string_view trace, std::size_t level) {
  const std::vector<std::u16string_view> segments = TraceName::Segments(trace);
  if (segments.size() <= level) return;
  const auto start = static_cast<std::size_t>(segments[level].data() - trace.data());
  const std::u16string_view child = trace.substr(0, start + segments[level].size());
  Add(listing, child, segments.size() == level + 1 ? kTrace : kFolder);
}

Listing List(const std::vector<TraceEntry>& traces, std::u16string_view folder, Depth depth) {
  const std::u16string prefix = TraceName::SortKey(folder);
  const std::size_t level = TraceName::Segments(folder).size();
  Listing listing;
  bool exists = level == 0;
  for (const auto& [id, trace] : traces) {
    if (!TraceName::SortKey(trace).starts_with(prefix)) continue;
    exists = true;
    if (depth == Depth::kAllTraces) {
      Add(listing, trace, kTrace);
    } else {
      AddChild(listing, trace, level);
    }
  }
  Require(exists, kNotFound);
  return listing;
}

// u32 length of the rest | u32 60 | u32 mask | 16 zeros | u16 kind | 38 zeros | name
void WriteEntry(ByteWriter& reply, const Entry& entry) {
  constexpr std::uint32_t kNameAndKind = 0x81;
  constexpr std::uint32_t kFixedSize = 60;
  constexpr std::size_t kKindOffset = 20;
  constexpr std::array<std::uint8_t, kFixedSize> kZeros{};

  const std::size_t start = reply.position();
  reply.Write(std::uint32_t{0}).Write(kFixedSize);
  const std::size_t fixed_part = reply.position();
  reply.WriteBytes(kZeros);
  reply.Patch(fixed_part, kNameAndKind);
  reply.Patch(fixed_part + kKindOffset, entry.kind);
  jxhist::WritePackedString(reply.buffer(), entry.name);
  reply.Patch(start, static_cast<std::uint32_t>(reply.position() - start - sizeof(std::uint32_t)));
}

// Request: u32 database handle | folder. Reply: u32 n | n entries.
void Answer(Request& request, Depth depth) {
  const auto database = request.ReadDatabase();
  const std::u16string folder = jxhist::ReadPackedString(request.body());
  request.EndOfBody();
  RequireFolderName(folder);

  const std::vector<TraceEntry> traces = ListTraces(DatabaseLock(*database).store());
  const Listing listing = List(traces, folder, depth);
  ByteWriter reply = request.reply();
  reply.Write(static_cast<std::uint32_t>(listing.size()));
  for (const auto& [key, entry] : listing) WriteEntry(reply, entry);
}

}  // namespace

void HandleSetCurrentFolder(Request& request) { Answer(request, Depth::kChildren); }

void HandleSetCurrentFolderToLeaf(Request& request) { Answer(request, Depth::kAllTraces); }

}  // namespace keldrin
