#pragma once

// What the application object needs before the main window is made: the
// control style the window's fixed pixel layout was drawn for, and the
// program's icon for every window and the taskbar. Call once, after the
// QApplication exists.
void ConfigureApplication();
