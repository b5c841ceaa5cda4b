#pragma once

#include <string>
#include <string_view>

#include "admin/editor/admin_transport.h"
#include "admin/editor/progress_reporter.h"

namespace jxhist {

// What the operations of one KeldrinEdit share. Each of them is a function that takes it.
class Editor {
 public:
  Editor(std::u16string_view server, std::u16string_view database, IKeldrinEditCallback* callback)
      : transport_(server, database), progress_(callback) {}

  const std::u16string& server() const { return transport_.server(); }
  const std::u16string& database() const { return transport_.database(); }
  AdminTransport& transport() { return transport_; }
  ProgressReporter& progress() { return progress_; }

  // S_OK if `server` knows the administration requests. Any other result has been reported, and is
  // the operation's. The "%s" of `not_supported` stands for the server's name.
  HRESULT CheckServerVersion(std::u16string_view server, std::u16string_view not_supported);
  // The same for the database's own server.
  HRESULT CheckServerVersion(std::u16string_view not_supported) {
    return CheckServerVersion(server(), not_supported);
  }

 private:
  // First, because it holds the reference to the library.
  AdminTransport transport_;
  ProgressReporter progress_;
};

}  // namespace jxhist
