#pragma once

#include <jxhist/jxhist.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "server/server.h"

namespace demo {

// How long the demo waits for an object to connect, or for an answer.
inline constexpr std::uint32_t kTimeoutMs = 30'000;

// A running server, and the library started to talk to it. It outlives the library's objects.
class Site {
 public:
  explicit Site(const std::filesystem::path& data_dir);
  ~Site();

  // What the library's factories take as the server and the database.
  const char16_t* server() const { return address_.c_str(); }
  const char16_t* database() const { return u"demo"; }

 private:
  keldrin::Server server_;
  std::u16string address_;
};

// The full name of a column: \\plant\demo\<column>, in quotes if it would read as a path.
std::string PlantName(std::string_view column);

bool IsUtf8(const std::string& text);
std::u16string Widen(const std::string& utf8);
// A null text is the empty one.
std::string Narrow(const char16_t* text);

// Throws std::runtime_error if `result` is a failure.
void Check(jxhist::HRESULT result, std::string_view action);

}  // namespace demo
