#pragma once

namespace jxhist {

class KeldrinSocketManager;
class MasterManager;
struct GlobalObjects;

// One reference to the library. ZeltoTraceCleanup waits until the last one is gone, so the objects
// that it leads to live at least as long. Declare it first, so that it is given back last.
class LibraryRef {
 public:
  // Throws Exception with E_UNEXPECTED if the library is not started.
  LibraryRef();
  ~LibraryRef();

  LibraryRef(const LibraryRef&) = delete;
  LibraryRef& operator=(const LibraryRef&) = delete;

  MasterManager& masters() const;
  KeldrinSocketManager& sockets() const;

 private:
  GlobalObjects& objects_;
};

}  // namespace jxhist
