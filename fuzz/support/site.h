#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <source_location>

#include "fuzz/support/damage.h"
#include "fuzz/support/target.h"
#include "harness/wait.h"
#include "jxhist/result.h"
#include "server/catalog.h"

namespace jxhist::fuzz {

// The library, started, and a server that all its sockets reach in memory, through a Damage. Only
// one exists at a time, and the library's objects are released before it goes.
class Site {
 public:
  Site(const std::filesystem::path& data_dir, ByteSpan edits);
  ~Site();

  static Site& Current();

  keldrin::Catalog& catalog() { return catalog_; }
  Damage& damage() { return damage_; }

  // Whether a call worked. Until damage is done it has to, so that a conversation cannot quietly
  // stop short of what it is meant to reach.
  bool Expect(HRESULT result, std::source_location where = std::source_location::current()) const {
    Check(Succeeded(result) || damage_.done(), where);
    return Succeeded(result);
  }

  // Likewise for something that happens in the background. After damage it may never happen.
  bool Await(std::predicate auto condition,
             std::source_location where = std::source_location::current()) const {
    bool met = false;
    const auto settled = [&] {
      met = condition();
      return met || damage_.done();
    };
    Check(test::WaitUntil(settled), where);
    return met || test::WaitUntil(condition, kPatienceAfterDamage);
  }

  static constexpr std::chrono::milliseconds kPatienceAfterDamage{30};

 private:
  keldrin::Catalog catalog_;
  Damage damage_;
};

}  // namespace jxhist::fuzz
