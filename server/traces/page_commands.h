#pragma once

#include "server/traces/page_store.h"
#include "values/byte_reader.h"

namespace keldrin {

// Carries out what a writer sends in one flush: page commands, then a value tail. It may refuse
// them after it has stored some, so it runs in a transaction.
void RunPageCommands(jxhist::ByteReader& body, PageStore& pages);

}  // namespace keldrin
