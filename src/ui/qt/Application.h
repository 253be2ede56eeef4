#pragma once

#include <functional>

#include <QString>

class QWidget;

// What the application object needs before the main window is made: the
// control style the window's fixed pixel layout was drawn for, and the
// program's icon for every window and the taskbar. Call once, after the
// QApplication exists.
void ConfigureApplication();

// The application's error box: titled with the program's file name
// (ui::ApplicationTitle of the running executable, or the application's
// name if the system cannot say which file that is), critical icon, one OK
// button, modal to `parent`. Returns when it is closed. `text` is final
// (ui::ErrorBoxText).
void ShowErrorBox(QWidget* parent, const QString& text);

// Shows `window` and runs the event loop until the window is closed, by
// its close button or because the system asked the program to end (see
// TQuitSignals, which runs `onQuitRequest` first); returns the loop's exit
// code. The program's main loop.
int RunMainWindow(QWidget& window, std::function<void()> onQuitRequest = {});
