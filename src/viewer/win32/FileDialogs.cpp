/*
 * Runs the system's open and save dialogs and turns the outcome into an optional path. Both
 * choosers go through Chosen, which builds the filter, widens the texts and picks the dialog by
 * its `save` argument. Only the export path then passes through WithExportEnding.
 */
#include "viewer/win32/FileDialogs.h"

#include <algorithm>
#include <vector>

#include "platform/win32/WideText.h"

namespace viewer::win32 {

// A form "Logs" with endings ".a" and ".b" becomes "Logs (*.a;*.b)", a null, "*.a;*.b" and a null.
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

namespace {

// Long enough for any path the dialog gives back.
constexpr std::size_t kPathRoom = 32768;

// The path the operator chose in the open or the save dialog, starting at
// `name`; none when cancelled.
std::optional<std::string> Chosen(HWND owner, const std::vector<DialogForm>& forms, const char* title, DWORD flags,
                                  const char* name, bool save) {
  // Named locals, since the dialog structure holds bare pointers into them until the call returns.
  const std::wstring filter = FilterOf(forms);
  const std::wstring wideTitle = platform::win32::Widen(title);
  std::vector<wchar_t> path(kPathRoom, L'\0');
  const std::wstring wideName = platform::win32::Widen(name);
  // The zeros left behind the name end it; an empty name leaves the first character null, and the
  // dialog starts with no file name.
  std::copy(wideName.begin(), wideName.end(), path.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrTitle = wideTitle.c_str();
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | flags;
  // Zero means cancelled or failed alike, and both come back as none.
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return std::nullopt;
  return platform::win32::Narrow(path.data());
}

}  // namespace

std::optional<std::string> ChooseLogFile(HWND owner) {
  return Chosen(owner, OpenDialogForms(), kOpenDialogTitle, OFN_FILEMUSTEXIST, "", false);
}

std::optional<std::string> ChoosePngFile(HWND owner) {
  const auto chosen = Chosen(owner, {DialogForm{kExportFormName, {kExportEnding}}}, kExportDialogTitle,
                             OFN_OVERWRITEPROMPT, kExportDefaultName, true);
  if (!chosen) return std::nullopt;
  return WithExportEnding(*chosen);
}

}  // namespace viewer::win32
