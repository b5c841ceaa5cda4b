/*
 * Turns the exception being handled into a result code by throwing it again and matching its type.
 */
#include "values/boundary.h"

#include <new>
#include <stdexcept>

#include "jxhist/var_data.h"
#include "values/exception.h"
#include "vq/rpx/exception/exception.h"

namespace jxhist {

HRESULT CurrentExceptionResult() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    // A length beyond what a string can hold is reported like a failed allocation.
    return E_OUTOFMEMORY;
  } catch (const Exception& error) {
    return error.code();
  } catch (const TypeErrorException&) {
    return E_INVALIDARG;
  } catch (const DeserializationErrorException&) {
    return ZELTO_E_BAD_REPLY;
  } catch (const vq::rpx::exception::Exception& error) {
    // An exception may carry a success code, which the caller would take for success, so that
    // becomes E_FAIL.
    return Failed(error.ErrorCode()) ? error.ErrorCode() : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace jxhist
