#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "harness/editor_fixture.h"

// What the tests of archiving and of exporting alarms share.

namespace jxhist::test {

// 2003-05-12 12:00:00 UTC
inline constexpr std::uint64_t kNoon = 126'972'144'000'000'000;

inline VarData Time(std::uint64_t bits) { return VarData::FromBits(VarTag::kTime, bits); }

inline ProgressReport Failure(std::string text) {
  return {ProgressState::kFailed, 0, 100, std::move(text)};
}

inline Match Answer(EventMessageCode code) {
  return Match(
      [code](const Message& message) { return message.code() == static_cast<std::uint8_t>(code); });
}

}  // namespace jxhist::test
