#pragma once

#include <cstddef>
#include <memory>

#include "platform/Env.h"
#include "platform/Thread.h"

namespace logging {

// Where a sync that was given up on (TSyncThread::End::Abandoned: the
// operator closed the window while the disk stalled) waits out the
// process. Its thread may still be inside the system's sync of the file,
// so the thread object may not be destroyed (that would wait for it) nor
// the file closed (a descriptor closed under a sync may be reused by the
// next open, and the sync's result would then be another file's). Both
// are kept here, reachable, until the process ends; the system ends the
// thread with it. Thread-safe.

// Takes `syncer` and the `file` it syncs (null for a thread that owns its
// file, as the run record's writer does).
void KeepUntilExit(std::unique_ptr<platform::TThread> syncer, std::unique_ptr<platform::WritableFile> file);

// Releases those whose thread has ended since (joined, the file closed);
// returns how many are still kept.
std::size_t ReleaseEndedSyncs();

}  // namespace logging
