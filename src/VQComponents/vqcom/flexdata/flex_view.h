#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "VQComponents/vqcom/flexdata/flex_image.h"
#include "VQComponents/vqcom/vqcore/byte_vector.h"

namespace jxhist {

// A place in a flex image. A root owns the image; the other views hang in a chain behind it, so
// that an edit through any of them can move or unbind them all. An element's view is external: its
// type image lies in the container's descriptor and its data in the container's data.
//
// The bytes that a view returns last until the next edit, and are empty if it is unbound. An edit
// that fails, or throws std::bad_alloc, changes nothing.
class FlexView {
 public:
  FlexView() = default;
  // A copy shows the same item and joins its chain. A root is not assigned one of its own views.
  FlexView(const FlexView& other) noexcept { *this = other; }
  FlexView& operator=(const FlexView& other) noexcept;
  ~FlexView() { Clear(); }

  bool bound() const { return bound_; }
  bool external() const { return external_; }
  bool IsRoot() const { return root_ == this; }

  // Each runs from the start of the item to the end of the root's image.
  ByteSpan Image() const { return From(image_); }
  ByteSpan Descriptor() const { return FlexDescriptorOf(Image()); }
  ByteSpan TypeEntry() const { return From(type_entry_); }
  ByteSpan Data() const { return From(data_); }

  FlexType Type() const { return FlexCodeOf(TypeEntry()); }
  // Without padding.
  std::size_t DataSize() const;
  // The item as a complete image of its own.
  MessageBuffer CopyImage() const;

  // Views of items among this view's bytes. No image gives an unbound view.
  FlexView ViewOf(ByteSpan image) const;
  FlexView ViewOfElement(ByteSpan type_image, ByteSpan data) const;
  // Moves an external view `size` bytes on, to other data of the same type.
  void AdvanceData(std::size_t size) { data_ += size; }

  // Leaves the chain. A root unbinds the others and frees the image.
  void Clear() noexcept;
  // Becomes the root of a copy of `image`. E_FAIL if that is not valid.
  HRESULT Load(ByteSpan image);
  // Writes over the start of the data, in a way that does not change its size.
  void Overwrite(ByteSpan data);
  // Puts `bytes` in the place of `old`, a range of the image that may be empty, and renews every
  // length field. E_FAIL if the image would not be valid.
  HRESULT Replace(ByteSpan old, ByteSpan bytes);

  // For a producer that fills a root's block itself. The root has no views and is unbound from
  // Allocate or OpenBlock until Commit finds a valid image there.
  HRESULT Allocate(std::int32_t length);
  std::uint8_t* OpenBlock();
  void Commit();
  // Empty unless this is a root.
  ByteSpan Block() const { return block_.bytes(); }

 private:
  ByteSpan From(std::size_t offset) const;
  std::size_t OffsetOf(ByteSpan bytes) const;
  void Own(CVQByteVector& block);
  void ClearOthers() noexcept;
  // Finds the type entry, and the data if it follows.
  void Bind();
  void Follow(std::size_t position, std::size_t removed, std::size_t inserted);

  FlexView* root_ = nullptr;
  FlexView* previous_ = nullptr;
  FlexView* next_ = nullptr;
  CVQByteVector block_;

  // Offsets into the root's block.
  std::size_t image_ = 0;
  std::size_t type_entry_ = 0;
  std::size_t data_ = 0;
  bool external_ = false;
  bool bound_ = false;
};

}  // namespace jxhist
