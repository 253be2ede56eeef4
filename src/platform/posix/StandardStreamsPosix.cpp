/*
 * Sends bytes straight to the standard output and error descriptors, past any stdio buffering, and
 * tells what they lead to; a failed write throws for standard output but is dropped for standard
 * error.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "StatFacts.h"
#include "platform/FileError.h"
#include "platform/StandardStreams.h"
#include "platform/posix/WriteAll.h"

namespace platform {

void WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  const posix::WriteAllResult result = posix::WriteAll(STDOUT_FILENO, bytes);
  if (result.Error != 0) throw FailureError(FileFailure::Write, result.Error, "standard output");
}

void WriteStandardError(std::string_view text) {
  // Nowhere to report a failure to: what went, went.
  (void)posix::WriteAll(STDERR_FILENO, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

FileFacts StandardOutputFacts() {
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0) return {};
  return posix::StatFacts(st);
}

// POSIX has no text mode that rewrites line ends, so there is nothing to switch.
void MakeStandardOutputBinary() {}

}  // namespace platform
