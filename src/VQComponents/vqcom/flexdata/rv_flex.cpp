#include "VQComponents/vqcom/flexdata/rv_flex.h"

#include <algorithm>
#include <utility>

#include "VQComponents/vqcom/flexdata/flex_writer.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

constexpr std::size_t kFirstPieceSize = 64 * 1024;

HRESULT ReadExactly(ISequentialStream& stream, std::span<std::uint8_t> bytes) {
  std::uint32_t read = 0;
  const HRESULT result = stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &read);
  if (Failed(result)) return result;
  return read == bytes.size() ? S_OK : E_FAIL;
}

// Reads in pieces that double, so that memory follows the bytes that the stream really has and not
// the length that it announces.
HRESULT ReadImage(ISequentialStream& stream, MessageBuffer& image) {
  HRESULT result = ReadExactly(stream, image.Grow(sizeof(FlexLength)));
  if (Failed(result)) return result;
  const auto length = ByteReader(image.Bytes()).Read<FlexLength>();
  if (length <= sizeof length || length % 2 != 0 || !std::in_range<std::int32_t>(length)) {
    return E_FAIL;
  }
  while (Succeeded(result) && image.Size() < length) {
    const std::size_t piece = std::max(image.Size(), kFirstPieceSize);
    result = ReadExactly(stream, image.Grow(std::min(piece, length - image.Size())));
  }
  return result;
}

}  // namespace

HRESULT CRvFlex::QueryInterface(const IID& iid, void** object) {
  return Implements::QueryInterface(iid, object);
}

// The source may be a view of this value, so the copy is complete before anything is replaced.
HRESULT CRvFlex::CopyFrom(IFlexData* source) {
  if (source == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    CRvFlex copy;
    const HRESULT result = source->SaveToBlob(&copy);
    return Failed(result) ? result : LoadFromBlob(&copy);
  });
}

HRESULT CRvFlex::CopyTo(IFlexData* destination) {
  if (destination == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    CRvFlex copy;
    const HRESULT result = SaveToBlob(&copy);
    return Failed(result) ? result : destination->LoadFromBlob(&copy);
  });
}

HRESULT CRvFlex::LoadFromBlob(IVQBuffer<std::uint8_t>* image) {
  if (image == nullptr) return E_INVALIDARG;
  return NoThrow([&] { return view_.Load(BufferContents(*image)); });
}

HRESULT CRvFlex::SaveToBlob(IVQBuffer<std::uint8_t>* image) {
  if (image == nullptr) return E_INVALIDARG;
  if (!view().bound()) return E_FAIL;
  return NoThrow([&] { return FillBuffer(*image, view().CopyImage().Bytes()); });
}

HRESULT CRvFlex::Read(ISequentialStream* stream) {
  if (stream == nullptr) return E_INVALIDARG;
  view_.Clear();
  const HRESULT result = NoThrow([&] {
    MessageBuffer image;
    const HRESULT read = ReadImage(*stream, image);
    return Failed(read) ? read : view_.Load(image.Bytes());
  });
  if (Failed(result)) SetType(FlexType::kReset);
  return result;
}

// The bytes that the view's length field covers. For an element that is its type image alone: its
// data lies in the container, and only SaveToBlob joins the two.
HRESULT CRvFlex::Write(ISequentialStream* stream) {
  if (stream == nullptr) return E_INVALIDARG;
  if (!view().bound()) return E_FAIL;
  return NoThrow([&] {
    const ByteSpan image = FlexWholeImage(view().Image());
    std::uint32_t written = 0;
    return stream->Write(image.data(), static_cast<std::uint32_t>(image.size()), &written);
  });
}

HRESULT CRvFlex::SetType(FlexType type) {
  return NoThrow([&] { return FlexStoreEmpty(view(), type); });
}

const std::uint8_t* CRvFlex::GetData() {
  if (view_.external()) return nullptr;
  return (view_.IsRoot() ? view_.Block() : view_.Image()).data();
}

std::int32_t CRvFlex::GetLength() {
  const ByteSpan image = view_.IsRoot() ? view_.Block() : FlexWholeImage(view_.Image());
  return static_cast<std::int32_t>(image.size());
}

FlexView& CRvFlex::view() const noexcept {
  IgnoreExceptions([this] { view_.Commit(); });
  return view_;
}

}  // namespace jxhist
