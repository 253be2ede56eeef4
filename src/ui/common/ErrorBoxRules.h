#pragma once

#include <exception>
#include <utility>
#include <string>
#include <string_view>

namespace ui {

// The text the error box shows for an exception message: the message with
// "." appended when its last character has a code above that of "." (so
// "abc" and "42" get one, "done." and "(x)" do not). UTF-8.
std::string ErrorBoxText(std::string message);

// The error box's text for the exception in flight (call inside a catch):
// its message, or "Unknown exception" for one that is not a
// std::exception, after ErrorBoxText.
std::string ErrorBoxTextOfCurrentException();

// The program's name as its boxes show it: the file name of
// `executablePath` without its folder (up to the last "/") and its last
// extension ("/usr/bin/logger" and "C:/Program Files/logger/logger.exe"
// both give "logger", "logger.v2.exe" gives "logger.v2").
std::string ApplicationTitle(std::string_view executablePath);

// Runs a window's event or message handler. An exception that leaves it is
// shown with `showError` (given the ErrorBoxText) and the window carries
// on: nothing may leave a handler into the toolkit or the system.
template <typename Handler, typename ShowError>
void RunGuarded(Handler&& handler, ShowError&& showError) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    try {
      showError(ErrorBoxTextOfCurrentException());
    } catch (...) {
      // A box that cannot be shown has nowhere left to report to.
    }
  }
}

}  // namespace ui
