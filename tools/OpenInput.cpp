#include "OpenInput.h"

#include "ToolError.h"
#include "platform/FileError.h"
#include "platform/FileFacts.h"

namespace logconvert {

std::unique_ptr<platform::ReadableFile> OpenInput(const std::string& name) {
  try {
    return platform::FileSystemInUse().OpenRead(name);
  } catch (const platform::FileError& e) {
    // Windows refuses to open a folder as a file with "access denied": say
    // what it is, in Linux's words.
    if (platform::FactsOf(name).Kind == platform::FileKind::Directory) {
      throw RunError("cannot open " + Quoted(name) + ": Is a directory");
    }
    throw RunError("cannot open " + Quoted(name) + ": " + platform::SystemReason(e.Code()));
  }
}

}  // namespace logconvert
