// Start-up: the application object, the main window (whose creation fills
// the board list), then the event loop until the window is closed.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "ui/Application.h"
#include "ui/MainUnit.h"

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
               "e.g. `xvfb-run -a build/src/ui/logger`, or with QT_QPA_PLATFORM=offscreen\n",
               stderr);
    return 2;
  }
  try {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("logger"));
    ConfigureApplication();
    TMainForm MainForm;
    MainForm.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "logger: %s\n", e.what());
    return 1;
  }
}
