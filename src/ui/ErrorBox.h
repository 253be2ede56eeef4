#pragma once

#include <QString>

class QWidget;

// The text the error box shows for an exception message: the message with
// "." appended when its last character has a code above that of "." (so
// "abc" and "42" get one, "done." and "(x)" do not).
QString ErrorBoxText(const QString& message);

// The application's error box: titled with the program's file name
// (ApplicationTitle), critical icon, one OK button, modal to `parent`.
// Returns when it is closed.
void ShowErrorBox(QWidget* parent, const QString& text);
