#ifndef PLATFORM_OVERLAPPED_H
#define PLATFORM_OVERLAPPED_H

/* The record of one asynchronous request, shared between the program and a
 * board library across a C interface: TOverlapped. On Windows it is the
 * system's own OVERLAPPED, completed as the system completes one (Internal,
 * InternalHigh, hEvent), so a real board library drops in. On POSIX
 * systems it is the program's own record (platform/OverlappedRecord.h of
 * the posix backend), with this protocol:
 *
 * The program zero-fills the record, sets hEvent to a completion event
 * (platform::CompletionEvent) and hands the record to the library with the
 * request. The library completes the request exactly once, in this order:
 *   1. store Result (1: success, 0: failure), Status (the failure's code,
 *      or 0) and BytesTransferred;
 *   2. store 1 into Completed with release ordering;
 *   3. signal the completion event: write the 8-byte value 1 to the file
 *      descriptor hEvent.
 * Step 3 is the library's last touch of the request: it reads hEvent
 * before step 2 and touches neither the record, the buffer nor the event
 * after step 3, since the program may release all three once it has taken
 * the signal. Each request is signalled exactly once.
 * The program may store 1 into CancelRequested at any time; the library
 * then completes the request promptly if it has not yet, with Result 0 and
 * Status 995. Collected is the program's own (0 when the request is
 * handed over); the library leaves it alone.
 */

#include "platform/OverlappedRecord.h"

#endif /* PLATFORM_OVERLAPPED_H */
