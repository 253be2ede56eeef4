/*
 * Keeps a two-field status bar whose dividing line follows the width of the file state's text.
 * SetFileState stores the widened text before PlaceFields measures it, and Resize measures the
 * same stored text again against the new width. Both fields' texts reach the control through
 * SetText, in UTF-16. Create has to succeed first, as the other methods work on hwnd_.
 */
#include "viewer/win32/StatusBar.h"

#include <algorithm>

#include "platform/win32/WideText.h"
#include "viewer/win32/GdiHandles.h"

namespace viewer::win32 {

namespace {

// Room beyond the text: the field's borders and the size grip.
constexpr int kPartPadding = 32;

}  // namespace

bool StatusBar::Create(HWND parent, HINSTANCE instance) {
  hwnd_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                          nullptr, instance, nullptr);
  if (hwnd_ == nullptr) return false;
  PlaceFields();
  return true;
}

int StatusBar::Resize() {
  SendMessageW(hwnd_, WM_SIZE, 0, 0);
  PlaceFields();
  RECT bar{};
  GetWindowRect(hwnd_, &bar);
  return bar.bottom - bar.top;
}

void StatusBar::SetReadout(const std::string& text) { SetText(kReadoutField, text); }

void StatusBar::SetFileState(const std::string& text) {
  fileState_ = platform::win32::Widen(text);
  PlaceFields();
  SetText(kFileStateField, text);
}

void StatusBar::PlaceFields() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int width = client.right - client.left;
  SIZE text{};
  {
    const WindowDc dc(hwnd_);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
    const Selected chosen(dc.Get(), font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32W(dc.Get(), fileState_.c_str(), static_cast<int>(fileState_.size()), &text);
  }
  // A 900 pixel bar with a 200 pixel text gives min(232, 600) = 232, so the readout ends at 668.
  // The right edge of -1 runs the last field to the bar's end.
  const int stateWidth = std::min(static_cast<int>(text.cx) + kPartPadding, width * 2 / 3);
  int rights[2] = {std::max(0, width - stateWidth), -1};
  SendMessageW(hwnd_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
}

void StatusBar::SetText(int field, const std::string& text) {
  const std::wstring wide = platform::win32::Widen(text);
  SendMessageW(hwnd_, SB_SETTEXTW, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace viewer::win32
