#include "ui/win32/ErrorBox.h"

#include <algorithm>
#include <vector>

#include "platform/win32/WideText.h"
#include "ui/common/ErrorBoxRules.h"

std::string ApplicationTitle() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "logger";
    if (length < path.size()) {
      std::string text = platform::win32::Narrow(std::wstring(path.data(), length));
      // The system's folders are separated by "\", which no file name holds.
      std::replace(text.begin(), text.end(), '\\', '/');
      return ui::ApplicationTitle(text);
    }
    path.resize(path.size() * 2);  // cut short: try a longer buffer
  }
}

void ShowErrorBox(HWND owner, const std::string& text) {
  MessageBoxW(owner, platform::win32::Widen(text).c_str(), platform::win32::Widen(ApplicationTitle()).c_str(),
              MB_OK | MB_ICONERROR);
}
