// The binary form of a value is its u32 type word and a payload that depends on the tag:
//
//   no value, empty, marker   the 8 payload bytes (compact: nothing)
//   boolean                   u8
//   number, time, integer     8 bytes
//   word                      8 bytes (compact: the low 4)
//   narrow text, raw          u32 n, n bytes
//   wide text                 u32 n, n u16
//   cell                      u16, u16, a value
//   dictionary                u32 n, n pairs of key and value
//   blob                      u32 a, u32 b, u32 c, a x b x c bytes
//   absolute times            four u32, least significant first
//   vector                    u32 n, n values
//
// Any other tag has no form. It is written as an empty value and is refused when read.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "jxhist/var_data.h"
#include "values/byte_reader.h"
#include "values/jxdynam/guts.h"
#include "values/little_endian.h"
#include "values/message_buffer.h"
#include "vq/rpx/exception/exception.h"

namespace jxhist {
namespace {

using TimeWords = std::array<std::uint32_t, 4>;

// Reading recurses, so bytes from outside must not decide how much stack it takes.
constexpr int kMaxNesting = 64;
constexpr std::size_t kMinValueSize = sizeof(std::uint32_t);

// How many payload bytes travel, or nothing for a tag that has storage or has no form.
std::optional<std::size_t> PlainPayloadSize(VarTag tag, bool compact) {
  switch (tag) {
    case VarTag::kNoValue:
    case VarTag::kNoValue2:
    case VarTag::kEmpty:
    case VarTag::kMarker:
      return compact ? 0 : sizeof(std::uint64_t);
    case VarTag::kBool:
      return sizeof(std::uint8_t);
    case VarTag::kNumber:
    case VarTag::kTime:
    case VarTag::kInteger:
      return sizeof(std::uint64_t);
    case VarTag::kWord:
      return compact ? sizeof(std::uint32_t) : sizeof(std::uint64_t);
    default:
      return std::nullopt;
  }
}

struct CountingSink {
  void PutU32(std::uint32_t value) { size += sizeof value; }
  void Put(const void* /*bytes*/, std::size_t count) { size += count; }

  std::size_t size = 0;
};

struct CursorSink {
  void PutU32(std::uint32_t value) const { LittleEndian::WriteU32(&value, cursor, end); }
  void Put(const void* bytes, std::size_t count) const {
    LittleEndian::WriteBytes(bytes, count, cursor, end);
  }

  std::uint8_t** cursor;
  const std::uint8_t* end;
};

// One walk serves both measuring and writing, so the two cannot disagree.
template <typename Sink>
class ValueWriter {
 public:
  ValueWriter(Sink& sink, bool compact) : sink_(sink), compact_(compact) {}

  void Write(const VarData& value) {
    if (const auto size = PlainPayloadSize(value.tag(), compact_)) {
      const std::uint64_t payload = value.payload();
      sink_.PutU32(value.type_word());
      sink_.Put(&payload, *size);
    } else if (const PayloadWriter write_payload = PayloadWriterFor(value.tag())) {
      sink_.PutU32(value.type_word());
      (this->*write_payload)(value);
    } else {
      // The address of a storage object never leaves the process.
      Write(VarData::FromBits(VarTag::kEmpty, value.guts() != nullptr ? 0 : value.payload()));
    }
  }

 private:
  using PayloadWriter = void (ValueWriter::*)(const VarData&);

  static PayloadWriter PayloadWriterFor(VarTag tag) {
    switch (tag) {
      case VarTag::kAnsiString:
        return &ValueWriter::WriteText<char>;
      case VarTag::kUnicodeString:
        return &ValueWriter::WriteText<char16_t>;
      case VarTag::kRaw:
        return &ValueWriter::WriteRaw;
      case VarTag::kCell:
        return &ValueWriter::WriteCell;
      case VarTag::kDictionary:
        return &ValueWriter::WriteDictionary;
      case VarTag::kBlob:
        return &ValueWriter::WriteBlob;
      case VarTag::kAbsTime:
      case VarTag::kAbsTimeNumber:
        return &ValueWriter::WriteTime;
      case VarTag::kVector:
        return &ValueWriter::WriteVector;
      default:
        return nullptr;
    }
  }

  template <typename Char>
  void WriteText(const VarData& value) {
    const auto text = GutsAs<TextGuts<Char>>(value);
    sink_.PutU32(text ? text->Length() : 0);
    if (text) sink_.Put(text->Text(), text->Length() * sizeof(Char));
  }

  void WriteRaw(const VarData& value) {
    const void* data = nullptr;
    std::uint32_t size = 0;
    value.GetRaw(&data, &size);
    sink_.PutU32(size);
    sink_.Put(data, size);
  }

  void WriteCell(const VarData& value) {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    VarData nested;
    value.GetCell(&first, &second, &nested);
    sink_.Put(&first, sizeof first);
    sink_.Put(&second, sizeof second);
    Write(nested);
  }

  void WriteDictionary(const VarData& value) {
    sink_.PutU32(value.GetCount());
    const auto end = value.DictionaryEnd();
    for (auto entry = value.DictionaryBegin(); entry != end; ++entry) {
      Write(*entry.Key());
      Write(*entry.Value());
    }
  }

  void WriteBlob(const VarData& value) {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    const void* data = value.GetDAQBlob(&a, &b, &c);
    for (const std::uint32_t dimension : {a, b, c}) sink_.PutU32(dimension);
    sink_.Put(data, std::size_t{a} * b * c);
  }

  void WriteTime(const VarData& value) {
    static constexpr TimeWords kZero{};
    const auto time = GutsAs<TimeGuts>(value);
    sink_.Put(time ? time->Words() : kZero.data(), sizeof(TimeWords));
  }

  void WriteVector(const VarData& value) {
    const std::uint32_t count = value.GetCount();
    sink_.PutU32(count);
    for (std::uint32_t i = 0; i < count; ++i) Write(value.GetElement(i));
  }

  Sink& sink_;
  bool compact_;
};

TimeWords ReadTimeWords(ByteReader& reader) {
  TimeWords words{};
  for (std::uint32_t& word : words) word = reader.Read<std::uint32_t>();
  return words;
}

// Throws DeserializationError for bytes that are no value. Every count is checked against the bytes
// that are left before anything is allocated for it.
class ValueReader {
 public:
  ValueReader(ByteSpan bytes, bool compact) : reader_(bytes), compact_(compact) {}

  std::size_t position() const { return reader_.position(); }

  // `depth` is the number of containers around the value.
  VarData Read(int depth = 0) {
    Require(depth <= kMaxNesting);
    VarData value = ReadPayload(reader_.Read<std::uint32_t>(), depth);
    Require(reader_.ok());
    return value;
  }

 private:
  static void Require(bool valid) {
    if (!valid) vq::rpx::exception::ThrowDeserializationError();
  }

  VarData ReadPayload(std::uint32_t type_word, int depth) {
    const auto tag = static_cast<VarTag>(static_cast<std::uint16_t>(type_word));
    if (const auto size = PlainPayloadSize(tag, compact_)) {
      std::uint64_t payload = 0;
      std::ranges::copy(reader_.ReadBytes(*size), reinterpret_cast<std::uint8_t*>(&payload));
      if (tag == VarTag::kBool && payload != 0) payload = 1;
      return VarData::FromBits(type_word, payload);
    }
    switch (tag) {
      case VarTag::kAnsiString:
        return ReadText<char>();
      case VarTag::kUnicodeString:
        return ReadText<char16_t>();
      case VarTag::kRaw:
        return ReadRaw();
      case VarTag::kCell:
        return ReadCell(depth);
      case VarTag::kDictionary:
        return ReadDictionary(depth);
      case VarTag::kBlob:
        return ReadBlob();
      case VarTag::kAbsTime:
      case VarTag::kAbsTimeNumber:
        return {type_word, ReadTimeWords(reader_).data()};
      case VarTag::kVector:
        return ReadVector(depth);
      default:
        vq::rpx::exception::ThrowDeserializationError();
    }
  }

  // The value ends at the first zero character, if there is one.
  template <typename Char>
  VarData ReadText() {
    std::basic_string<Char> text(reader_.ReadCount<std::uint32_t>(sizeof(Char)), Char{});
    for (Char& character : text) character = reader_.Read<Char>();
    return VarData(text.c_str());
  }

  VarData ReadRaw() {
    const ByteSpan bytes = reader_.ReadBytes(reader_.Read<std::uint32_t>());
    VarData raw;
    raw.SetRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return raw;
  }

  VarData ReadCell(int depth) {
    const auto first = reader_.Read<std::uint16_t>();
    const auto second = reader_.Read<std::uint16_t>();
    return {first, second, Read(depth + 1)};
  }

  VarData ReadDictionary(int depth) {
    const auto count = reader_.ReadCount<std::uint32_t>(2 * kMinValueSize);
    VarData dictionary = VarData::NewDictionary();
    for (std::uint32_t i = 0; i < count; ++i) {
      const VarData key = Read(depth + 1);
      dictionary.SetDictionaryValue(key, Read(depth + 1));
    }
    return dictionary;
  }

  VarData ReadBlob() {
    const auto a = reader_.Read<std::uint32_t>();
    const auto b = reader_.Read<std::uint32_t>();
    const auto c = reader_.Read<std::uint32_t>();
    const std::size_t plane = std::size_t{a} * b;
    Require(c == 0 || plane <= reader_.remaining() / c);
    return {reader_.ReadBytes(plane * c).data(), a, b, c};
  }

  VarData ReadVector(int depth) {
    const auto count = reader_.ReadCount<std::uint32_t>(kMinValueSize);
    VarData vector = VarData::FromBits(VarTag::kVector);
    for (std::uint32_t i = 0; i < count; ++i) vector.SetVectorElement(i, Read(depth + 1));
    return vector;
  }

  ByteReader reader_;
  bool compact_;
};

}  // namespace

std::size_t VarData::SerializedSize(bool compact) const {
  CountingSink sink;
  ValueWriter(sink, compact).Write(*this);
  return sink.size;
}

void VarData::Serialize(std::uint8_t** cursor, const std::uint8_t* end, bool compact) const {
  LittleEndian::CheckWriteRoom(SerializedSize(compact), *cursor, end);
  CursorSink sink{cursor, end};
  ValueWriter(sink, compact).Write(*this);
}

// Measuring and writing take the same walk, so the room suffices. A value that outgrows it all the
// same is left out, and the message goes on without it.
void VarData::SerializeTo(MessageBuffer& buffer, bool compact) const {
  const std::span<std::uint8_t> room = buffer.Grow(SerializedSize(compact));
  std::uint8_t* cursor = room.data();
  CursorSink sink{&cursor, cursor + room.size()};
  try {
    ValueWriter(sink, compact).Write(*this);
  } catch (const vq::rpx::exception::BufferOverflow&) {
    buffer.Shrink(room.size());
  } catch (...) {
    buffer.Shrink(room.size());
    throw;
  }
}

void VarData::Deserialize(const std::uint8_t** cursor, const std::uint8_t* end, bool compact) {
  LittleEndian::CheckReadRoom(kMinValueSize, *cursor, end);
  ValueReader reader(ByteSpan(*cursor, end), compact);
  *this = reader.Read();
  *cursor += reader.position();
}

VarData VarData::DeserializeFrom(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t* used,
                                 bool compact) {
  VarData value;
  const std::uint8_t* cursor = bytes;
  try {
    value.Deserialize(&cursor, bytes + size, compact);
  } catch (const vq::rpx::exception::DeserializationError&) {
    *used = 0;
    throw DeserializationErrorException();
  }
  *used = static_cast<std::uint32_t>(cursor - bytes);
  return value;
}

TimeWords VarData::ReadAbsTimeParts(const std::uint8_t** cursor, const std::uint8_t* end) {
  LittleEndian::CheckReadRoom(sizeof(TimeWords), *cursor, end);
  ByteReader reader(ByteSpan(*cursor, end));
  *cursor += sizeof(TimeWords);
  return ReadTimeWords(reader);
}

}  // namespace jxhist
