// Start-up on Windows: the main window (whose creation fills the board
// list), then the message loop until the window is closed, by the operator
// or because the session ends (the run is stopped as closing stops it).
#include <exception>

#include "platform/Env.h"
#include "ui/common/ErrorBoxRules.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MainForm.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  try {
    TMainForm MainForm(instance, platform::DefaultEnv());
    return RunMainWindow(MainForm);
  } catch (...) {
    // What escapes start-up is reported and ends the program.
    ShowErrorBox(nullptr, ui::ErrorBoxTextOfCurrentException());
    return 1;
  }
}
