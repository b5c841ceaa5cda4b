#pragma once

#include "fuzz/support/site.h"

// What an application does with the plant database, through the public interfaces. Each of these
// comes to an end whatever the server answers, and looks at all that it is given.
namespace jxhist::fuzz {

// trace_conversations.cpp
void LogTraces(const Site& site);
void QueryTraces(const Site& site);
void RequestReads(const Site& site);
void FollowTrace(const Site& site);
void UseSession(const Site& site);

// event_conversation.cpp
void UseEvents(const Site& site);

// editor_conversations.cpp
void Maintain(const Site& site);
void Archive(const Site& site);
void Browse(const Site& site);
void Export(const Site& site);

}  // namespace jxhist::fuzz
