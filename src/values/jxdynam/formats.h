#pragma once

namespace jxhist {

class VarData;

// Make the formats of the administration tables known, and forget them again. The calls are
// counted, because the library and a server in the same process each make their own pair.
void VDTRegisterKeldrinFormats();
void VDTUnregisterKeldrinFormats();

// Whether `format` is registered and `value` is a table of that name with all the fields that the
// format requires. The order of the fields is free, and further ones are allowed.
bool VDTCheckFormat(const char* format, const VarData* value);

}  // namespace jxhist
