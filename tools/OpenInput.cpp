#include "OpenInput.h"

#include "ToolError.h"
#include "platform/FileError.h"
#include "platform/Env.h"

namespace logconvert {

std::unique_ptr<platform::ReadableFile> OpenInput(platform::Env& env, const std::string& name) {
  try {
    return env.OpenRead(name);
  } catch (const platform::FileError&) {
    // Windows refuses to open a folder as a file with "access denied": say
    // what it is, in Linux's words.
    if (platform::FactsOf(name).Kind == platform::FileKind::Directory) {
      throw RunError("cannot open " + Quoted(name) + ": Is a directory");
    }
    throw;
  }
}

}  // namespace logconvert
