#pragma once

#include <string>

#include "ui/win32/SystemHeaders.h"

// The application's title: the program's file name without its folder and
// extension (ui::ApplicationTitle of the running executable).
std::string ApplicationTitle();

// The application's error box: `text` (UTF-8, final), titled with the
// application's title, an error icon and one OK button, modal to `owner`
// (none: a box of its own). Returns when it is closed.
void ShowErrorBox(HWND owner, const std::string& text);
