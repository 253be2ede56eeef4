/*
 * Passes each line to the record, when there is one, and then to the window; warnings and halts
 * add a second record entry that carries their cause.
 */
#include "logging/RunLog.h"

#include <utility>

#include "logging/Notifications.h"
#include "logging/RunRecord.h"

namespace logging {

void RunLog::Say(std::string line) const {
  if (Record != nullptr) Record->Say(line);
  PostLogText(Window, std::move(line));
}

void RunLog::Warn(std::string line, std::string_view cause) const {
  // Copied before the move below, which leaves `line` unspecified.
  const std::string text = line;
  Say(std::move(line));
  if (Record != nullptr) Record->Warn(text, cause);
}

void RunLog::Halt(std::string line, std::string_view cause) const {
  const std::string text = line;
  Say(std::move(line));
  if (Record != nullptr) Record->Halt(text, cause);
  PostWriteFailed(Window);
}

}  // namespace logging
