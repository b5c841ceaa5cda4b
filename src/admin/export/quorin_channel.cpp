/*
 * Writes one trace as channel files: an R64 file of doubles and, for truth values, a LOG file with
 * one byte per point. The first point fixes the channel's type and decides whether there is a LOG
 * file. Each point then adds its time to the R64 file, followed by its value there or in the LOG
 * file. Close comes after the last point, and throws if a file cannot be completed.
 */
#include "admin/export/quorin_channel.h"

#include <algorithm>
#include <bit>

#include "admin/export/prepare_export.h"
#include "platform/system_time.h"
#include "values/exception.h"
#include "values/text.h"

namespace jxhist {
namespace {

constexpr double kSecondsBefore1601 = 50'522'659'200;
constexpr std::size_t kIndexDigits = 4;

// Up to the last ".dat" of the file's name, in any case. The folders do not count: cut in the whole
// path, a folder named "x.dat" would be split, and the channel files would land beside it, under a
// name cut short, instead of beside the header file.
std::string_view ChannelBase(std::string_view destination) {
  constexpr std::string_view kExtension = ".dat";
  const auto lower = [](char c) { return ToLower(static_cast<unsigned char>(c)); };
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole destination is the
  // name.
  const std::string_view name = destination.substr(destination.rfind('/') + 1);
  const auto found = std::ranges::find_end(name, kExtension, {}, lower);
  // "run.dat.bak" is cut to "run". If nothing is found, `found` is empty at the end of the name,
  // and nothing is removed.
  destination.remove_suffix(name.end() - found.begin());
  return destination;
}

QuorinChannel NameChannel(std::string_view destination, std::int64_t index) {
  std::string digits = std::to_string(index);
  // Index 7 becomes "0007". The min keeps the unsigned difference from wrapping for longer
  // numbers: 12345 gets no zeros and stays whole.
  digits.insert(0, kIndexDigits - std::min(digits.size(), kIndexDigits), '0');
  const std::string stem = std::string(ChannelBase(destination)) + '_' + digits;
  return {.r64_path = stem + ".R64", .log_path = stem + ".LOG"};
}

double TimeValue(std::uint64_t time) {
  // A time that has no local equivalent is used unconverted.
  const std::uint64_t local = FileTimeToLocalFileTime(time).value_or(time);
  return static_cast<double>(local) / kTicksPerSecond + kSecondsBefore1601;
}

VarData Converted(VarData value, VarTag tag) {
  if (value.tag() != tag) value.ChangeType(tag);
  return value;
}

}  // namespace

QuorinChannelWriter::QuorinChannelWriter(std::string_view destination, std::int64_t index)
    : channel_(NameChannel(destination, index)), r64_file_(channel_.r64_path.c_str(), "w+b") {
  if (r64_file_.IsOpen() == nullptr) {
    throw Exception("KeldrinEdit::writeTraces() fails to create file.", E_FAIL);
  }
}

bool QuorinChannelWriter::Write(const SessionTrace::Point& point) {
  // The count is still 0 only until a point has been written. False means that nothing was
  // written, as for a first point that is a break or a text.
  if (channel_.point_count == 0 && !FixType(point.value.tag())) return false;
  if (!WriteReal(TimeValue(point.time)) || !WriteValue(point)) {
    throw Exception("KeldrinEdit::WriteSingleTrace(): Unable to write data file.", E_FAIL);
  }
  ++channel_.point_count;
  return true;
}

void QuorinChannelWriter::Close() {
  CloseOrThrow(r64_file_);
  if (log_file_) CloseOrThrow(*log_file_);
}

bool QuorinChannelWriter::FixType(VarTag tag) {
  if (tag != VarTag::kNumber && tag != VarTag::kBool) return false;
  channel_.tag = tag;
  // The open LOG file is also the mark by which WriteValue tells the two kinds of channel apart.
  if (tag == VarTag::kBool &&
      log_file_.emplace(channel_.log_path.c_str(), "w+b").IsOpen() == nullptr) {
    throw Exception("KeldrinEdit::WriteSingleTrace(): Failed to create logical file.", E_FAIL);
  }
  return true;
}

bool QuorinChannelWriter::WriteValue(const SessionTrace::Point& point) {
  // A point without a value still gets an entry, so that times and values stay paired: the nth
  // byte of the LOG file belongs to the nth time.
  if (!point.HasValue()) {
    return log_file_ ? log_file_->WriteByte(kQuorinNoBool) : WriteReal(kQuorinNoReal);
  }
  // Later points may differ in type from the first, and are converted to the type that it fixed.
  const VarData value = Converted(point.value, channel_.tag);
  return log_file_ ? log_file_->WriteByte(value.ToBool() ? 1 : 0) : WriteReal(value.ToDouble());
}

bool QuorinChannelWriter::WriteReal(double number) {
  return r64_file_.WriteU64(std::bit_cast<std::uint64_t>(number));
}

}  // namespace jxhist
