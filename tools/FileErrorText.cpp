/*
 * Turns a platform file error into a one-line message, chosen by its failure kind and built around
 * the quoted path.
 */
#include "FileErrorText.h"

#include "ToolError.h"

namespace logconvert {

std::string FileErrorText(const platform::FileError& error) {
  const std::string name = Quoted(error.Path());
  // Called only in the cases that print a system reason, so the error code isn't looked up for a
  // taken name, a socket or a changed file.
  const auto because = [&] { return ": " + platform::SystemReason(error.Code()); };
  switch (error.Failure()) {
    case platform::FileFailure::Open: return "cannot open " + name + because();
    case platform::FileFailure::Create: return "cannot create " + name + because();
    case platform::FileFailure::CreateTemporary: return "cannot create a temporary file beside " + name + because();
    case platform::FileFailure::Write: return "error writing " + name + because();
    case platform::FileFailure::Replace: return "cannot replace " + name + because();
    case platform::FileFailure::NameTaken: return name + " already exists; use --force to replace it";
    case platform::FileFailure::Socket: return "cannot write " + name + ": it is a socket";
    case platform::FileFailure::Changed: return name + " changed while it was being opened";
    // Leaves the switch for the error's own message below.
    case platform::FileFailure::Other: break;
  }
  return error.what();
}

}  // namespace logconvert
