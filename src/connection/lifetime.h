#pragma once

#include <functional>
#include <memory>

#include "connection/master_factory.h"

namespace jxhist {

using MakeMasterFactory = std::function<std::unique_ptr<MasterFactory>()>;

// Calls nest. The first creates the process-wide objects, with the factory from `make_factory`, and
// starts the worker threads. If that throws, the library is not started and nothing is left behind.
void StartLibrary(const MakeMasterFactory& make_factory);

// Undoes one StartLibrary, if there is one. The last waits until every LibraryRef is gone, then
// ends the threads and destroys the process-wide objects.
void StopLibrary();

}  // namespace jxhist
