#pragma once

#include <initializer_list>

namespace jxhist {

class VarData;

// Make the formats of the administration tables known, and forget them again. The calls are
// counted, because the library and a server in the same process each make their own pair.
void VDTRegisterKeldrinFormats();
void VDTUnregisterKeldrinFormats();

// Keeps the formats registered while it exists.
struct KeldrinFormats {
  KeldrinFormats() { VDTRegisterKeldrinFormats(); }
  ~KeldrinFormats() { VDTUnregisterKeldrinFormats(); }

  KeldrinFormats(const KeldrinFormats&) = delete;
  KeldrinFormats& operator=(const KeldrinFormats&) = delete;
};

// Whether `format` is registered and `value` is a table of that name. Its fields are not examined:
// one that is missing reads as the empty value.
bool VDTCheckFormat(const char* format, const VarData* value);

// The names of the fields of a format, in order. None unless it is registered.
std::initializer_list<const char*> VDTFormatFields(const char* format);

}  // namespace jxhist
