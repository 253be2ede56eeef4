#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Thread.h"

namespace platform {

void SetCurrentThreadPriority(ThreadPriority priority) {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  if (priority == ThreadPriority::TimeCritical) {
    // The highest priority of ordinary scheduling the system allows. Not
    // real-time scheduling: measured on two cores, a real-time transfer
    // thread starved the log writer (a backlog of 250-300 buffers at 40M
    // words/s, where nice -20 kept it under 25).
    for (int nice = -20; nice < 0; ++nice) {
      if (::setpriority(PRIO_PROCESS, tid, nice) == 0) return;
    }
    return;
  }
  ::setpriority(PRIO_PROCESS, tid, 0);
}

}  // namespace platform
