#include "viewer/win32/ViewerMenu.h"

#include <iterator>

namespace viewer::win32 {

MenuHandle MakeMenuBar() {
  const HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kOpenCommand, L"&Open...\tCtrl+O");
  AppendMenuW(file, MF_STRING, kExportCommand, L"&Export View as PNG...\tCtrl+E");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kExitCommand, L"E&xit");
  const HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, kShowAllCommand, L"Show &All\tF");
  AppendMenuW(view, MF_STRING, kZoomInCommand, L"Zoom &In\t+");
  AppendMenuW(view, MF_STRING, kZoomOutCommand, L"Zoom &Out\t-");
  // Every lane's counts; Shift+Up and Shift+Down (and Shift with the wheel)
  // zoom only the lane under the pointer.
  AppendMenuW(view, MF_STRING, kZoomInVerticallyCommand, L"Zoom In &Vertically\tCtrl+Shift+Up");
  AppendMenuW(view, MF_STRING, kZoomOutVerticallyCommand, L"Zoom Out V&ertically\tCtrl+Shift+Down");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, kOverlaidCommand, L"Overlaid &Traces\tO");
  // The bar destroys its menus with itself.
  MenuHandle bar(CreateMenu());
  AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  return bar;
}

AcceleratorsHandle MakeAccelerators() {
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'O', kOpenCommand},
      {FVIRTKEY | FCONTROL, 'E', kExportCommand},
  };
  return AcceleratorsHandle(CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys))));
}

void CheckOverlaid(HMENU menuBar, bool overlaid) {
  CheckMenuItem(menuBar, kOverlaidCommand, static_cast<UINT>(MF_BYCOMMAND | (overlaid ? MF_CHECKED : MF_UNCHECKED)));
}

}  // namespace viewer::win32
