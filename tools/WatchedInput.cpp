#include "WatchedInput.h"

#include <string>

#include "ToolError.h"
#include "platform/FileError.h"

namespace logconvert {
namespace {

using platform::FileFacts;
using platform::FileKind;

std::unique_ptr<platform::ReadableFile> Open(platform::Env& env, const std::string& name) {
  try {
    return env.OpenRead(name);
  } catch (const platform::FileError&) {
    // Windows refuses to open a folder as a file with "access denied": say
    // what it is, in Linux's words.
    if (platform::FactsOf(name).Kind == FileKind::Directory) {
      throw RunError("cannot open " + Quoted(name) + ": Is a directory");
    }
    throw;
  }
}

// What became of the file at `name` against the one opened, in words; empty
// when it is still that file.
std::string NameChange(const std::string& name, const FileFacts& opened) {
  const FileFacts named = platform::FactsOf(name);
  if (named.Kind == FileKind::Missing) return "its name no longer leads to it (deleted or renamed)";
  if (!named.IsSameFile(opened)) return "another file took its name";
  return {};
}

[[noreturn]] void Changed(const std::string& name, const char* when, const std::string& what) {
  throw RunError(Quoted(name) + " changed while it was " + when + ": " + what);
}

}  // namespace

WatchedInput::WatchedInput(platform::Env& env, const std::string& name)
    : name_(name), file_(Open(env, name)) {
  opened_ = file_->Facts();
  if (opened_.Kind != FileKind::Disk) return;
  // The name looked at after the file was opened: another file put in its
  // place in between would be read under a name that is no longer its own.
  if (const std::string change = NameChange(name_, opened_); !change.empty()) Changed(name_, "opened", change);
  // The size before the times here, the times before the size at the end:
  // an append under way meanwhile (a live recording's) moves the times as
  // it begins and the size as it goes, so it shows as growth, never as a
  // rewrite in place.
  size_ = file_->Size();
  opened_.Times = file_->Facts().Times;
}

std::size_t WatchedInput::Read(std::span<std::uint8_t> into) {
  const std::size_t got = file_->Read(into);
  read_ += got;
  return got;
}

void WatchedInput::CheckUnchanged() const {
  if (!size_) return;
  // The times first, the size last (see the constructor).
  const FileFacts facts = file_->Facts();
  if (!facts.IsSameFile(opened_)) Changed(name_, "read", "another file took its place");
  if (const std::string change = NameChange(name_, opened_); !change.empty()) Changed(name_, "read", change);
  const std::uint64_t now = file_->Size();
  const std::string then = std::to_string(*size_);
  if (now < *size_) Changed(name_, "read", "it shrank from " + then + " to " + std::to_string(now) + " bytes");
  if (now > *size_) Changed(name_, "read", "it grew from " + then + " to " + std::to_string(now) + " bytes");
  // Its size as it was, but not what was read: cut short and grown again.
  if (read_ != *size_) {
    Changed(name_, "read", "reading it gave " + std::to_string(read_) + " bytes, where it held " + then + " when opened");
  }
  // Its size as it was, and as much read, but written over in place: what
  // was read may be some of each recording.
  if (facts.Times.Modified != opened_.Times.Modified) {
    Changed(name_, "read", "it was written over in place (its modification time moved, its size did not)");
  }
  if (facts.Times.Changed != opened_.Times.Changed) {
    Changed(name_, "read", "it was changed in place (its change time moved, its size did not)");
  }
}

}  // namespace logconvert
