#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "jxhist/astring.h"

namespace jxhist {

// A file that an export or the diagnostics log writes. Each write returns whether all of it was
// taken; as writes are buffered, only Close can tell that they reached the file.
class OutputFile {
 public:
  OutputFile(const char* path, const char* mode) { Open(path, mode); }
  ~OutputFile() { Close(); }

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // `mode` is that of fopen. Without a 'b' in it the file is a text file, whose line feeds are
  // written as CR LF. A null mode opens a binary file for update, and creates it if it is missing.
  void Open(const char* path, const char* mode);

  // False if anything that was written since the file was opened has been lost.
  bool Close();

  // The file's name while it is open, else null.
  const char* IsOpen() const { return file_ != nullptr ? name_.c_str() : nullptr; }

  bool Write(const void* data, std::size_t count);
  bool WriteByte(std::uint8_t value) { return Write(&value, sizeof value); }
  bool WriteU64(std::uint64_t value) { return Write(&value, sizeof value); }
  bool WriteString(std::string_view text) { return Write(text.data(), text.size()); }

 private:
  bool WriteExactly(std::string_view bytes);
  bool WriteLines(std::string_view text);

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  bool is_text_ = false;
  AString name_;
};

}  // namespace jxhist
