/*
 * Builds a mask of all signals, takes out those that must still arrive, and keeps the former mask
 * to put back, so scopes may nest.
 */
#include "platform/thread.h"

namespace jxhist {

ScopedSignalBlock::ScopedSignalBlock() {
  sigset_t blocked;
  sigfillset(&blocked);
  for (const int own : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGPROF, SIGSEGV, SIGSYS, SIGTRAP}) {
    sigdelset(&blocked, own);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

ScopedSignalBlock::~ScopedSignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace jxhist
