#include "admin/browse/folders.h"

#include <string>
#include <utility>

#include "admin/browse/id_traces.h"
#include "values/packed_string.h"
#include "values/trace_name.h"

namespace jxhist {
namespace {

constexpr std::u16string_view kIdTracePrefix = u"_IDTraces";

std::u16string TracePart(std::u16string_view name) {
  return TraceName::GetTrace(name).value_or(u"");
}

HRESULT RequestListing(Editor& editor, RequestCode code, std::u16string_view not_supported,
                       std::u16string_view path, Listing& listing) {
  MessageBuffer payload;
  if (path.empty() || !WritePackedString(payload, path)) return E_INVALIDARG;
  const HRESULT checked = editor.CheckServerVersion(not_supported);
  if (checked != S_OK) return checked;

  Reply reply = editor.transport().SendRequest(code, payload.Bytes());
  listing = ReadListing(reply.body());
  return reply.Finish();
}

// An ID trace that is empty, refused or malformed does not spoil the listing around it. After these
// failures, though, nothing is known about the trace, and the listing would only seem complete.
bool IsInterruption(HRESULT result) {
  return result == ZELTO_E_DISCONNECTED || result == ZELTO_E_TIMEOUT || result == E_ABORT ||
         result == E_OUTOFMEMORY;
}

}  // namespace

HRESULT SetCurrentFolder(Editor& editor, std::u16string_view path, Listing& items) {
  Listing listing;
  const HRESULT result = RequestListing(editor, RequestCode::kSetCurrentFolder,
                                        u"SetCurrentFoler is not supported for %s.", path, listing);
  if (Failed(result)) return result;

  // The bare prefix is the folder that holds the ID traces.
  const std::u16string trace = TracePart(path);
  if (trace.starts_with(kIdTracePrefix) && trace != kIdTracePrefix) {
    const HRESULT expanded = RetrieveIDTraces(editor, std::u16string(path), listing);
    if (IsInterruption(expanded)) return expanded;
  }
  items = std::move(listing);
  return result;
}

HRESULT SetCurrentFolderToLeaf(Editor& editor, std::u16string_view path, Listing& items) {
  Listing leaves;
  const HRESULT result =
      RequestListing(editor, RequestCode::kSetCurrentFolderToLeaf,
                     u"SetCurrentFolerToLeaf is not supported for %s.", path, leaves);
  if (Failed(result)) return result;

  Listing listing;
  for (FolderEntry& leaf : leaves) {
    if (TracePart(leaf.name).starts_with(kIdTracePrefix)) {
      const HRESULT expanded = RetrieveIDTraces(editor, leaf.name, listing);
      if (IsInterruption(expanded)) return expanded;
      if (Succeeded(expanded)) continue;
    }
    listing.push_back(std::move(leaf));
  }
  items = std::move(listing);
  return result;
}

}  // namespace jxhist
