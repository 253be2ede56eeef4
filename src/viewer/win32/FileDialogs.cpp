#include "viewer/win32/FileDialogs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "format/LogFormat.h"
#include "platform/win32/WideText.h"

namespace viewer::win32 {

namespace {

// Long enough for any path the dialog gives back.
constexpr std::size_t kPathRoom = 32768;

std::optional<std::string> Chosen(OPENFILENAMEW& dialog, std::vector<wchar_t>& path, bool save) {
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  return platform::win32::Narrow(path.data());
}

}  // namespace

std::wstring LogFileFilter() {
  std::wstring patterns;
  for (const std::uint8_t form : format::kLogForms) {
    if (!patterns.empty()) patterns += L';';
    patterns += L'*' + platform::win32::Widen(std::string(format::ExtensionText(form)));
  }
  std::wstring filter = L"Log files (" + patterns + L")";
  filter += L'\0';
  filter += patterns;
  filter += L'\0';
  filter += L"All files (*.*)";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  return filter;  // the string's own null ends the list
}

std::string WithPngEnding(const std::string& path) {
  constexpr std::string_view kEnding = ".png";
  const bool ends = path.size() >= kEnding.size() &&
                    std::equal(kEnding.begin(), kEnding.end(), path.end() - static_cast<std::ptrdiff_t>(kEnding.size()),
                               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  return ends ? path : path + std::string(kEnding);
}

std::optional<std::string> ChooseLogFile(HWND owner) {
  const std::wstring filter = LogFileFilter();
  std::vector<wchar_t> path(kPathRoom, L'\0');
  OPENFILENAMEW dialog{};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrTitle = L"Open Log File";
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return Chosen(dialog, path, false);
}

std::optional<std::string> ChoosePngFile(HWND owner) {
  std::vector<wchar_t> path(kPathRoom, L'\0');
  constexpr std::wstring_view kDefaultName = L"view.png";
  std::copy(kDefaultName.begin(), kDefaultName.end(), path.begin());
  OPENFILENAMEW dialog{};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"PNG images (*.png)\0*.png\0";
  dialog.lpstrTitle = L"Export View as PNG";
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const auto chosen = Chosen(dialog, path, true);
  if (!chosen) return std::nullopt;
  return WithPngEnding(*chosen);
}

}  // namespace viewer::win32
