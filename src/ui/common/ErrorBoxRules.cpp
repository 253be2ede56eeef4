/*
 * Builds the error box's strings; the exception helper passes the message it recovers through the
 * same full-stop rule.
 */
#include "ui/common/ErrorBoxRules.h"

namespace ui {

std::string ErrorBoxText(std::string message) {
  // A multi-byte character's last byte is above "." as its code is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string ErrorBoxTextOfCurrentException() {
  try {
    // Rethrown only to learn its type; with no exception in flight this would end the program.
    throw;
  } catch (const std::exception& e) {
    return ErrorBoxText(e.what());
  } catch (...) {
    return ErrorBoxText("Unknown exception");
  }
}

std::string ApplicationTitle(std::string_view executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  // Searched after the folder is cut, so "/opt/v1.2/logger" gives "logger", not "/opt/v1".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace ui
