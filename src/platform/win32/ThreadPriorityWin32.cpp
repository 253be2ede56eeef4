/*
 * Maps the portable priority onto the calling thread: anything but TimeCritical becomes normal,
 * which also undoes an earlier TimeCritical.
 */
#include <windows.h>

#include "platform/Thread.h"

namespace platform {

void SetCurrentThreadPriority(ThreadPriority priority) {
  ::SetThreadPriority(::GetCurrentThread(), priority == ThreadPriority::TimeCritical ? THREAD_PRIORITY_TIME_CRITICAL
                                                                                      : THREAD_PRIORITY_NORMAL);
}

}  // namespace platform
