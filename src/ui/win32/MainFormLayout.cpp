#include "ui/win32/MainFormLayout.h"

#include "ui/win32/MainFormResources.h"

namespace ui::win32 {
namespace {

struct Place {
  int id;
  int left, top, width, height;  // in the control panel, 96 dpi
};

// The panels of the layout (ControlPanel, Panel3, Panel2) have no border
// and no caption, so here they are only offsets: Panel3 begins at 150,
// Panel2 at 334.
constexpr Place kPlaces[] = {
    {IDC_GROUPBOX1, 0, 0, 294, 38},
    // The list under the group's caption, inside its frame.
    {IDC_DEVICECOMBO, 3, 14, 288, kComboHeight},
    {IDC_RANGERADIOS, 0, 38, 294, 112},
    {IDC_DIFFERENTIALCHECK, 0, 150, 294, 16},
    {IDC_LABEL3, 0, 166, 294, 17},
    {IDC_CHEDIT, 8, 185, 278, 21},
    {IDC_LABEL1, 0, 206, 294, 17},
    {IDC_HZEDIT, 8, 222, 278, 21},
    {IDC_LOGFORMATRADIOS, 0, 246, 294, 88},
    {IDC_GOBUTTON, 6, 340, 120, 24},
    {IDC_STOPBUTTON, 166, 340, 120, 24},
    {IDC_DEPTHLABEL, 0, 385, 294, 17},
};

// A radio group's items share its area below the caption in equal rows.
struct RadioGroup {
  int firstItem, items;
  int top, height;  // the group's, in the control panel
};
constexpr RadioGroup kRadioGroups[] = {
    {IDC_RANGEITEM0, IDC_RANGEITEMS, 38, 112},
    {IDC_LOGFORMATITEM0, IDC_LOGFORMATITEMS, 246, 88},
};
constexpr int kCaptionHeight = 14;
// A drop-down list's window height includes its open list.
constexpr int kDropDownHeight = 160;
constexpr int kItemInset = 8;
constexpr int kBottomInset = 2;

void Move(HWND dialog, int id, int left, int top, int right, int bottom) {
  if (HWND control = GetDlgItem(dialog, id)) {
    MoveWindow(control, left, top, right - left, bottom - top, TRUE);
  }
}

}  // namespace

int Scaled(int pixelsAt96, int dpi) { return MulDiv(pixelsAt96, dpi, 96); }

void PlaceControls(HWND dialog, int dpi) {
  RECT client{};
  GetClientRect(dialog, &client);
  // Edges are scaled, not sizes, so neighbours stay flush at every dpi.
  const int panel = client.right - Scaled(kControlPanelWidth, dpi);
  const auto x = [&](int at96) { return panel + Scaled(at96, dpi); };
  const auto y = [&](int at96) { return Scaled(at96, dpi); };
  for (const Place& p : kPlaces) {
    const int open = p.id == IDC_DEVICECOMBO ? kDropDownHeight : 0;
    Move(dialog, p.id, x(p.left), y(p.top), x(p.left + p.width), y(p.top + p.height + open));
  }
  for (const RadioGroup& g : kRadioGroups) {
    const int top = g.top + kCaptionHeight;
    const int rows = g.height - kCaptionHeight - kBottomInset;
    for (int k = 0; k < g.items; ++k) {
      Move(dialog, g.firstItem + k, x(kItemInset), y(top + rows * k / g.items), x(kControlPanelWidth - kItemInset),
           y(top + rows * (k + 1) / g.items));
    }
  }
  Move(dialog, IDC_LOGMEMO, 0, 0, panel, client.bottom);
}

void SizeToLayout(HWND dialog, int dpi) {
  RECT frame{0, 0, Scaled(kClientWidth, dpi), Scaled(kClientHeight, dpi)};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui::win32
