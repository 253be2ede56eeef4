/*
 * Writes to the standard descriptors and inspects them directly, past the C library's buffers, so
 * output still held in those may come out after these writes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "StandardStreams.h"
#include "posix/UniqueFd.h"

namespace logconvert {

void WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  static const std::string name = "standard output";
  WriteAll(STDOUT_FILENO, bytes, name);
}

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    // A signal that came before any byte was written is no failure: the same text is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Other errors end the message quietly; stopping at 0 as well keeps the loop from spinning
    // without progress.
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

FileFacts StandardOutputFacts() {
  FileFacts facts;
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0) return facts;
  facts.Kind = S_ISREG(st.st_mode) ? FileKind::Disk : S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
  facts.Volume = static_cast<std::uint64_t>(st.st_dev);
  facts.Index = static_cast<std::uint64_t>(st.st_ino);
  return facts;
}

}  // namespace logconvert
