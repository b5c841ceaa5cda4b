#include "admin/export/quorin_header.h"

#include <locale>
#include <sstream>

#include "admin/export/prepare_export.h"

namespace jxhist {
namespace {

enum class Key {
  kOrigin = 1,
  kGlobalNoValue = 111,
  kByteOrder = 112,
  kName = 200,
  kComment = 201,
  kChannelKind = 210,
  kFile = 211,
  kStorage = 213,
  kDataType = 214,
  kValueCount = 220,
  // Of the channel's value in a record, counted from 1.
  kPosition = 221,
  kValuesPerRecord = 222,
  kNoValue = 254,
  kDisplay = 260,
};

// Numbers are written the same whatever the host's locale.
class Block {
 public:
  explicit Block(std::string_view kind) : kind_(kind) {
    text_.imbue(std::locale::classic());
    text_ << std::fixed << "#BEGIN" << kind_ << '\n';
  }

  template <typename T>
  void Add(Key key, const T& value) {
    text_ << static_cast<int>(key) << ',' << value << '\n';
  }

  void WriteTo(OutputFile& header) {
    text_ << "#END" << kind_ << "\n\n";
    WriteOrThrow(header, text_.view());
  }

 private:
  std::string_view kind_;
  std::ostringstream text_;
};

// Where the times or the values of a trace are, and what they are called.
struct Column {
  std::string_view name;
  std::string_view display;
  bool in_log_file = false;
  int position = 1;
};

void WriteChannelBlock(OutputFile& header, std::string_view trace_name,
                       const QuorinChannel& channel, const Column& column) {
  Block block("CHANNELHEADER");
  block.Add(Key::kName, column.name);
  block.Add(Key::kComment, trace_name);
  block.Add(Key::kChannelKind, "EXPLICIT");
  block.Add(Key::kFile, column.in_log_file ? channel.log_path : channel.r64_path);
  block.Add(Key::kStorage, "BLOCK");
  block.Add(Key::kDataType, column.in_log_file ? "WORD8" : "REAL64");
  block.Add(Key::kValueCount, channel.point_count);
  block.Add(Key::kPosition, column.position);
  block.Add(Key::kValuesPerRecord, channel.tag == VarTag::kBool ? 1 : 2);
  if (column.in_log_file) block.Add(Key::kNoValue, int{kQuorinNoBool});
  block.Add(Key::kDisplay, column.display);
  block.WriteTo(header);
}

}  // namespace

void WriteQuorinGlobalHeader(OutputFile& header) {
  WriteOrThrow(header, "QRNEXTENDED{@:English\n\n");
  Block block("GLOBALHEADER");
  block.Add(Key::kOrigin, "WINDOWS");
  block.Add(Key::kGlobalNoValue, kQuorinNoReal);
  block.Add(Key::kByteOrder, "High -> Low");
  block.WriteTo(header);
}

void WriteQuorinChannelHeaders(OutputFile& header, std::string_view trace_name,
                               const QuorinChannel& channel) {
  const bool boolean = channel.tag == VarTag::kBool;
  const std::string_view leaf = trace_name.substr(trace_name.rfind('\\') + 1);
  WriteChannelBlock(header, trace_name, channel, {.name = "Time", .display = "Time"});
  WriteChannelBlock(
      header, trace_name, channel,
      {.name = leaf, .display = "Numeric", .in_log_file = boolean, .position = boolean ? 1 : 2});
}

}  // namespace jxhist
