#include "vq/rpx/exception/exception.h"

namespace vq::rpx::exception {

void ThrowBufferOverflow(const Site& site) { ThrowAt(BufferOverflow(), site); }
void ThrowDeserializationError(const Site& site) { ThrowAt(DeserializationError(), site); }
void ThrowInvalidLocale(const Site& site) { ThrowAt(InvalidLocale(), site); }
void ThrowLibraryNotLoaded(const Site& site) { ThrowAt(LibraryNotLoaded(), site); }
void ThrowInvalidArgument(const Site& site) { ThrowAt(InvalidArgument(), site); }
void ThrowOutOfRange(const Site& site) { ThrowAt(OutOfRange(), site); }

}  // namespace vq::rpx::exception
