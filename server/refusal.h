#pragma once

#include <exception>

#include "jxhist/result.h"

namespace keldrin {

using jxhist::HRESULT;

// The results with which the server refuses a request.
inline constexpr HRESULT kMalformed = jxhist::E_INVALIDARG;
inline constexpr HRESULT kUnknownRequest = jxhist::E_NOTIMPL;
inline constexpr HRESULT kHasWriter = jxhist::E_ACCESSDENIED;
inline constexpr HRESULT kNotFound = jxhist::MakeResult(0x80070002);
inline constexpr HRESULT kBadHandle = jxhist::MakeResult(0x80070006);
inline constexpr HRESULT kDiskFull = jxhist::MakeResult(0x80070070);
inline constexpr HRESULT kNameTaken = jxhist::MakeResult(0x800700B7);
inline constexpr HRESULT kStorageFailed = jxhist::E_FAIL;

// Ends a request with an error reply. Its transaction is rolled back on the way out.
class Refusal : public std::exception {
 public:
  explicit Refusal(HRESULT result) : result_(result) {}

  HRESULT result() const { return result_; }
  const char* what() const noexcept override { return "request refused"; }

 private:
  HRESULT result_;
};

inline void Require(bool condition, HRESULT otherwise) {
  if (!condition) throw Refusal(otherwise);
}

}  // namespace keldrin
