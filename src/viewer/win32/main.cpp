// logview on Windows: shows a logger recording as traces per channel.
//   logview [FILE]
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/Process.h"
#include "platform/win32/WideText.h"
#include "viewer/win32/ComPtr.h"
#include "viewer/win32/ViewerWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The open and save dialogs and the PNG encoder are COM's.
  const viewer::win32::ComApartment com;
  try {
    viewer::win32::ViewerWindow window(platform::DefaultEnv(), instance);
    // UTF-8 from the UTF-16 command line: a name outside the ANSI code page
    // opens too.
    const std::vector<std::string> arguments = platform::ProgramArguments(__argc, __argv);
    if (!arguments.empty()) window.OpenFile(arguments.front());
    return viewer::win32::RunViewerWindow(window);
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, platform::win32::Widen(error.what()).c_str(), L"logview", MB_OK | MB_ICONERROR);
    return 1;
  }
}
