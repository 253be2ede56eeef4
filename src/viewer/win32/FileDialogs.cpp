#include "viewer/win32/FileDialogs.h"

#include <algorithm>
#include <vector>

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

std::wstring FilterOf(const std::vector<DialogForm>& forms) {
  std::wstring filter;
  for (const DialogForm& form : forms) {
    std::wstring patterns;
    for (const std::string& ending : form.Endings) {
      if (!patterns.empty()) patterns += L';';
      patterns += L'*' + platform::win32::Widen(ending);
    }
    if (patterns.empty()) patterns = L"*.*";
    filter += platform::win32::Widen(form.Name) + L" (" + patterns + L")";
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
  }
  return filter;  // the string's own null ends the list
}

std::wstring LogFileFilter() { return FilterOf(OpenDialogForms()); }

std::optional<std::string> ChooseLogFile(HWND owner) {
  const std::wstring filter = LogFileFilter();
  std::vector<wchar_t> path(kPathRoom, L'\0');
  OPENFILENAMEW dialog{};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  const std::wstring title = platform::win32::Widen(kOpenDialogTitle);
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return Chosen(dialog, path, false);
}

std::optional<std::string> ChoosePngFile(HWND owner) {
  std::vector<wchar_t> path(kPathRoom, L'\0');
  const std::wstring defaultName = platform::win32::Widen(kExportDefaultName);
  std::copy(defaultName.begin(), defaultName.end(), path.begin());
  const std::wstring filter = FilterOf({DialogForm{kExportFormName, {kExportEnding}}});
  const std::wstring title = platform::win32::Widen(kExportDialogTitle);
  OPENFILENAMEW dialog{};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const auto chosen = Chosen(dialog, path, true);
  if (!chosen) return std::nullopt;
  return WithExportEnding(*chosen);
}

}  // namespace viewer::win32
