#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "format/LogFileName.h"
#include "platform/Env.h"

namespace logging {

// Creates the run's log file in the current directory on `env`, named
// (format::ComposeLogFileName) after `time`, the run's start, and
// `suffix`, and writes the format's header line. `logFil` is left empty
// for lfNone (no file at all).
// A name already taken is never replaced: the next free " (2)", " (3)", ...
// is claimed atomically; a name whose run record (".run.jsonl") is there
// counts as taken. The file stays open for writing only and locked
// exclusively (advisory) while `logFil` holds it.
// Throws platform::FileError naming the full path and the reason; if the
// header cannot be written, `logFil` keeps the open file.
void OpenLogFile(std::unique_ptr<platform::WritableFile>& logFil, std::string_view suffix, std::uint8_t logFormat,
                 const format::LocalTime& time, platform::Env& env);

// The run-log line for a log file at `path` on a file system kept in memory
// only (as `env` tells), where no sync keeps anything over a power cut;
// empty for one on a disk.
std::string MemoryOnlyWarning(platform::Env& env, const std::string& path);

}  // namespace logging
