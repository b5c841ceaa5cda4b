#pragma once

#include <cstddef>
#include <thread>

namespace jxhist {

using ThreadHandle = std::thread::native_handle_type;

// The library's worker threads, which are entered when they start and taken out when they stop.
// Any thread may call these. Taking out a thread that is not there does nothing.
void RegisterThreadHandle(ThreadHandle handle);
void UnregisterThreadHandle(ThreadHandle handle, std::thread::id id);

std::size_t RegisteredThreadCount();

}  // namespace jxhist
