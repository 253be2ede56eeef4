#pragma once

#include <windows.h>

#include "platform/Overlapped.h"

namespace platform::win32 {

// A cancel is asked for in two ways: CancelIoEx on the device, which a
// board library with a kernel driver sees, and this mark in the record's
// OffsetHigh, which a library without one (the simulated board) watches.
// A device request has no file offset, so the field is free once issued.
inline constexpr LONG kCancelMark = 0x43414E43;  // "CANC"

inline void MarkCancel(TOverlapped* overlapped) {
  ::InterlockedExchange(reinterpret_cast<volatile LONG*>(&overlapped->OffsetHigh), kCancelMark);
}

inline bool IsMarkedCancel(const TOverlapped* overlapped) {
  return ::InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(const_cast<DWORD*>(&overlapped->OffsetHigh)),
                                      0, 0) == kCancelMark;
}

}  // namespace platform::win32
