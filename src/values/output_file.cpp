#include "values/output_file.h"

#include <string>
#include <utility>

namespace jxhist {
namespace {

// The C library's own buffer would cost a long export a system call every hundred rows.
constexpr std::size_t kBufferSize = std::size_t{64} << 10;

// The C library has no 't'. Its 'e' keeps the file from programs that the host starts.
std::FILE* OpenStream(const char* path, std::string mode) {
  std::erase(mode, 't');
  return std::fopen(path, (mode + 'e').c_str());
}

std::FILE* OpenForUpdate(const char* path) {
  std::FILE* const existing = OpenStream(path, "rb+");
  return existing != nullptr ? existing : OpenStream(path, "wb+");
}

}  // namespace

void OutputFile::Open(const char* path, const char* mode) {
  Close();
  name_ = path;
  buffer_.resize(kBufferSize);
  is_text_ = mode != nullptr && std::string_view(mode).find('b') == std::string_view::npos;
  file_ = mode != nullptr ? OpenStream(name_.c_str(), mode) : OpenForUpdate(name_.c_str());
  if (file_ != nullptr) std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

bool OutputFile::Close() {
  if (file_ == nullptr) return true;
  const bool all_written = std::ferror(file_) == 0;
  return std::fclose(std::exchange(file_, nullptr)) == 0 && all_written;
}

bool OutputFile::Write(const void* data, std::size_t count) {
  if (file_ == nullptr) return false;
  const std::string_view bytes(static_cast<const char*>(data), count);
  return is_text_ ? WriteLines(bytes) : WriteExactly(bytes);
}

bool OutputFile::WriteExactly(std::string_view bytes) {
  return bytes.empty() || fwrite_unlocked(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool OutputFile::WriteLines(std::string_view text) {
  for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    if (!WriteExactly(text.substr(0, end)) || !WriteExactly("\r\n")) return false;
    text.remove_prefix(end + 1);
  }
  return WriteExactly(text);
}

}  // namespace jxhist
