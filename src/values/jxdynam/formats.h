#pragma once

namespace jxhist {

class VarData;

// Make the formats of the administration tables known, and forget them again. The calls are
// counted, because the library and a server in the same process each make their own pair.
void VDTRegisterKeldrinFormats();
void VDTUnregisterKeldrinFormats();

// Whether `format` is registered and `value` is a table of that name. Its fields are not examined:
// one that is missing reads as the empty value.
bool VDTCheckFormat(const char* format, const VarData* value);

}  // namespace jxhist
