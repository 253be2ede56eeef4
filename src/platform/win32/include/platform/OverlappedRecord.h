#ifndef PLATFORM_OVERLAPPED_RECORD_H
#define PLATFORM_OVERLAPPED_RECORD_H

/* The request record on Windows: the system's OVERLAPPED. Only the headers
 * that define it are included, not windows.h, whose macros (PostMessage
 * among them) would rename the program's own functions. */

#include <windef.h>
#include <winbase.h>

typedef OVERLAPPED TOverlapped;

#endif /* PLATFORM_OVERLAPPED_RECORD_H */
