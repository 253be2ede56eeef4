#pragma once

#include <QString>

class QWidget;

// The application's error box: titled with the program's file name
// (ApplicationTitle), critical icon, one OK button, modal to `parent`.
// Returns when it is closed. `text` is final (ui::ErrorBoxText).
void ShowErrorBox(QWidget* parent, const QString& text);
