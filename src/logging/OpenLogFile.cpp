#include "logging/OpenLogFile.h"

#include <span>

#include "format/LogFormat.h"
#include "format/RunRecordFields.h"
#include "platform/Env.h"
#include "platform/FileError.h"

namespace logging {
namespace {

// Each copy number is tried once; past this many runs in one second with
// the same settings something else is wrong.
constexpr unsigned kMaxCopies = 9999;

}  // namespace

void OpenLogFile(std::unique_ptr<platform::WritableFile>& logFil, std::string_view suffix, std::uint8_t logFormat,
                 const format::LocalTime& time, platform::Env& env) {
  logFil.reset();
  if (logFormat == format::lfNone) return;
  for (unsigned copy = 1; copy <= kMaxCopies && !logFil; ++copy) {
    const std::string name = format::ComposeLogFileName(time, suffix, logFormat, copy);
    // A record left by an older run (its log file gone) is never paired
    // with a new file: that copy number is passed over too.
    if (platform::FactsOf(name + std::string(format::record::kSuffix)).Kind != platform::FileKind::Missing) continue;
    logFil = env.CreateNew(name);
  }
  if (!logFil) {
    const std::string path = platform::FullPath(format::ComposeLogFileName(time, suffix, logFormat));
    throw platform::FileError(platform::FileExistsCode(), "Cannot create file \"" + path +
                                          "\". Every numbered copy of this name is taken");
  }
  const std::string_view header = format::HeaderLine(logFormat);
  if (!header.empty()) {
    logFil->Append(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()));
  }
}

std::string MemoryOnlyWarning(platform::Env& env, const std::string& path) {
  const std::string_view kind = env.MemoryFileSystemOf(path);
  if (kind.empty()) return {};
  return "The log file is in memory only (" + std::string(kind) +
         "): a power cut, or any restart of the machine, takes all of it, not just the last second.";
}

}  // namespace logging
