#ifndef PLATFORM_OVERLAPPED_RECORD_H
#define PLATFORM_OVERLAPPED_RECORD_H

/* The request record on POSIX systems: the program's own, with the fields
 * and the completion order that platform/Overlapped.h describes. */

#ifdef __cplusplus
#include <cstdint>
extern "C" {
#else
#include <stdint.h>
#endif

typedef struct TOverlapped {
  uint32_t Result;
  uint32_t Status;
  uint32_t BytesTransferred;
  uint32_t Completed;
  uint32_t CancelRequested;
  uint32_t Collected;
  intptr_t hEvent;
} TOverlapped;

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_OVERLAPPED_RECORD_H */
