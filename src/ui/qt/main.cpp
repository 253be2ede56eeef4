// Start-up: the application object, the main window (whose creation fills
// the board list), then the event loop until the window is closed, by the
// operator or because the system asked the program to end (SIGTERM, SIGINT,
// SIGHUP: the run is stopped as closing the window stops it, and the
// program exits with status 0).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/Env.h"
#include "ui/qt/Application.h"
#include "ui/qt/MainUnit.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the toolkit would only abort with a trace; say what
  // to do instead.
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fputs("logger: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under a virtual display, "
               "e.g. `xvfb-run -a build/src/ui/qt/logger`, or with QT_QPA_PLATFORM=offscreen\n",
               stderr);
    return 2;
  }
  try {
    QApplication app(argc, argv);
    ConfigureApplication();
    TMainForm MainForm(platform::DefaultEnv());
    return RunMainWindow(MainForm, [&MainForm] { MainForm.EndingOnRequest(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "logger: %s\n", e.what());
    return 1;
  }
}
