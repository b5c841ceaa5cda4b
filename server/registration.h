#pragma once

#include <string_view>

#include "values/message_buffer.h"

namespace keldrin {

// Tells a client where the data of a process is kept: in the database of the same name, on
// `server`, which is this computer as the client knows it.
jxhist::MessageBuffer AnswerRegistration(jxhist::ByteSpan message, std::u16string_view server);

}  // namespace keldrin
