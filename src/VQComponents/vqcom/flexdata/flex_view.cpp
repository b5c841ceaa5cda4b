#include "VQComponents/vqcom/flexdata/flex_view.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "VQComponents/vqcom/flexdata/flex_measure.h"
#include "VQComponents/vqcom/flexdata/flex_writer.h"

namespace jxhist {
namespace {

constexpr unsigned kWholeImage = kFlexExactSize | kFlexWithData;

// Fills `block` with the pieces, which must come to a valid image.
HRESULT Assemble(CVQByteVector& block, std::initializer_list<ByteSpan> pieces, unsigned flags) {
  std::size_t size = 0;
  for (const ByteSpan piece : pieces) size += piece.size();
  if (!std::in_range<std::int32_t>(size)) return E_OUTOFMEMORY;
  const HRESULT result = block.Resize(static_cast<std::int32_t>(size));
  if (Failed(result)) return result;

  auto end = block.bytes().begin();
  for (const ByteSpan piece : pieces) end = std::ranges::copy(piece, end).out;
  return FlexValidateImage(block.bytes(), flags) == kFlexInvalid ? E_FAIL : S_OK;
}

}  // namespace

FlexView& FlexView::operator=(const FlexView& other) noexcept {
  if (this == &other) return *this;
  Clear();
  if (!other.bound_) return *this;

  root_ = other.root_;
  previous_ = root_;
  next_ = std::exchange(root_->next_, this);
  if (next_ != nullptr) next_->previous_ = this;

  image_ = other.image_;
  type_entry_ = other.type_entry_;
  data_ = other.data_;
  external_ = other.external_;
  bound_ = true;
  return *this;
}

std::size_t FlexView::DataSize() const { return FlexDataSize(TypeEntry(), Data()); }

MessageBuffer FlexView::CopyImage() const {
  const ByteSpan image = FlexWholeImage(Image());
  if (!external_) return MessageBuffer(image);
  return FlexMakeImage(FlexDescriptorOf(image), Data().first(DataSize()));
}

FlexView FlexView::ViewOf(ByteSpan image) const {
  if (image.empty()) return {};
  FlexView view(*this);
  view.image_ = OffsetOf(image);
  view.external_ = false;
  view.Bind();
  return view;
}

FlexView FlexView::ViewOfElement(ByteSpan type_image, ByteSpan data) const {
  FlexView view = ViewOf(type_image);
  if (view.bound_) {
    view.external_ = true;
    view.data_ = OffsetOf(data);
  }
  return view;
}

void FlexView::Clear() noexcept {
  if (IsRoot()) {
    ClearOthers();
    block_.Free();
  } else if (root_ != nullptr) {
    previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
  }
  root_ = previous_ = next_ = nullptr;
  image_ = type_entry_ = data_ = 0;
  external_ = bound_ = false;
}

HRESULT FlexView::Load(ByteSpan image) {
  CVQByteVector block;
  const HRESULT result = Assemble(block, {image}, kWholeImage);
  if (Failed(result)) return result;
  Own(block);
  Bind();
  return S_OK;
}

void FlexView::Overwrite(ByteSpan data) {
  std::ranges::copy(data.first(std::min(data.size(), Data().size())),
                    root_->block_.bytes().subspan(data_).begin());
}

HRESULT FlexView::Replace(ByteSpan old, ByteSpan bytes) {
  const ByteSpan image = root_->Block();
  const std::size_t position = OffsetOf(old);
  CVQByteVector block;
  const HRESULT result =
      Assemble(block, {image.first(position), bytes, image.subspan(position + old.size())},
               kWholeImage | kFlexWriteLength);
  if (Failed(result)) return result;

  root_->block_.swap(block);
  for (FlexView* view = root_; view != nullptr;) {
    std::exchange(view, view->next_)->Follow(position, old.size(), bytes.size());
  }
  return S_OK;
}

HRESULT FlexView::Allocate(std::int32_t length) {
  if (std::cmp_less(length, sizeof(FlexLength))) return E_INVALIDARG;
  CVQByteVector block;
  const HRESULT result = block.Resize(length);
  if (Failed(result)) return result;
  std::ranges::fill(block.bytes(), 0);
  std::memcpy(block.bytes().data(), &length, sizeof length);
  Own(block);
  return S_OK;
}

std::uint8_t* FlexView::OpenBlock() {
  if (!IsRoot()) return nullptr;
  ClearOthers();
  bound_ = false;
  return block_.bytes().data();
}

void FlexView::Commit() {
  if (bound_ || !IsRoot()) return;
  if (FlexValidateImage(block_.bytes(), kWholeImage) != kFlexInvalid) Bind();
}

ByteSpan FlexView::From(std::size_t offset) const {
  return bound_ ? FlexAfter(root_->Block(), offset) : ByteSpan();
}

std::size_t FlexView::OffsetOf(ByteSpan bytes) const {
  return bytes.data() - root_->Block().data();
}

void FlexView::Own(CVQByteVector& block) {
  Clear();
  block_.swap(block);
  root_ = this;
}

void FlexView::ClearOthers() noexcept {
  while (next_ != nullptr) next_->Clear();
}

void FlexView::Bind() {
  bound_ = true;
  type_entry_ = OffsetOf(FlexTypeCodeOfImage(Image()));
  if (!external_) data_ = OffsetOf(FlexNextEntry(TypeEntry()));
}

// An item that starts where the replaced range does is the one that was rewritten, and stays.
void FlexView::Follow(std::size_t position, std::size_t removed, std::size_t inserted) {
  const auto survives = [&](std::size_t& offset) {
    if (offset < position + removed) return offset <= position;
    offset = offset - removed + inserted;
    return true;
  };
  if (survives(image_) && (!external_ || survives(data_))) {
    Bind();
  } else {
    Clear();
  }
}

}  // namespace jxhist
