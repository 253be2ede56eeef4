#pragma once

// The board library's side of asynchronous requests: what a library does
// with the record the program handed it (see Overlapped.h). Only board
// libraries include this; the program uses AsyncIo.h.

#include <cstdint>

#include "platform/Overlapped.h"

namespace platform {

// What the library keeps of a request to signal its completion: the
// library's own hold on the request's event, so that signalling it never
// touches the program's record or a handle the program has closed.
using CompletionSignal = std::intptr_t;

// Marks the request pending, as the system does when a request is issued,
// and returns its signal. When the request is queued, before the call that
// queues it returns.
CompletionSignal BeginRequest(TOverlapped* overlapped);

// Completes the request: stores its result, status and byte count, marks it
// completed and signals it, in the order Overlapped.h gives, then lets the
// signal go. The program may release the record, its buffer and its event
// as soon as it sees the request completed. Exactly once per request.
void CompleteOverlapped(TOverlapped* overlapped, CompletionSignal signal, bool success, std::uint32_t status,
                        std::uint32_t bytesTransferred);

// True when the program has asked for the request to be cancelled; the
// library then completes it promptly with status 995.
bool IsCancelRequested(const TOverlapped* overlapped);

}  // namespace platform
