/*
 * Ties the session, the child windows and the timers to one top-level window. Messages arrive in
 * OnMessage, which turns them into calls on the session, the plot or the layout. Opening a file
 * and both timer ticks go the same way: the session acts first, FileChanged then fits the timers
 * and the status text to it, and the plot is told. HandlerProc sets hwnd_ while the window is
 * being created and clears it at the end, so a null hwnd_ means that there is no window to work
 * on.
 */
#include "viewer/win32/ViewerWindow.h"

#include <stdexcept>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/win32/WindowDpi.h"
#include "viewer/win32/FileDialogs.h"
#include "viewer/win32/PngExport.h"
#include "viewer/win32/ViewerMenu.h"
#include "viewer/win32/ViewerResources.h"
#include "viewer/win32/WindowClass.h"

namespace viewer::win32 {

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

constexpr wchar_t kClassName[] = L"logview.Main";
// Not in the system's headers for 7, where the program also runs.
constexpr UINT kDpiChanged = 0x02E0;
// Timer identifiers, which come back in WM_TIMER's wParam.
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kIndexingTimer = 2;
constexpr int kChannelsId = 1001;
// At 96 dpi.
constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr int kChannelsWidth = 150;

// The first file's path; empty when none was dropped.
std::wstring FirstFile(const DroppedFiles& dropped) {
  const HDROP drop = dropped.get();
  // The index 0xFFFFFFFF asks for the number of files dropped, not for a path.
  if (DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0) == 0) return {};
  // The length is told without the terminating null, so a path of 20 characters needs a buffer of
  // 21.
  std::vector<wchar_t> path(static_cast<std::size_t>(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
  DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size()));
  return path.data();
}

IconHandle LoadViewerIcon(HINSTANCE instance, int metric, int dpi) {
  const int size = MulDiv(GetSystemMetrics(metric), dpi, 96);
  return IconHandle(static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_VIEWERICON), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

ViewerWindow::ViewerWindow(platform::Env& env, HINSTANCE instance)
    : session_(env), accelerators_(MakeAccelerators()) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // A class background may be a system colour's index plus one in place of a brush.
  if (!RegisterOnce<ViewerWindow>(instance, kClassName, 0, IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    throw std::runtime_error("The viewer's window class could not be registered.");
  }
  MenuHandle menu = MakeMenuBar();
  CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, L"logview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                  CW_USEDEFAULT, kWidth, kHeight, nullptr, menu.get(), instance, this);
  // HandlerProc set hwnd_ at WM_NCCREATE and cleared it again at WM_NCDESTROY if the creation
  // failed later, so it stands in for the call's result. On the throw, `menu` still owns the menu.
  if (hwnd_ == nullptr) throw std::runtime_error("The viewer's window could not be made.");
  window_.reset(hwnd_);
  menu.release();  // the window's now
  dpi_ = platform::win32::WindowDpi(hwnd_);
  font_.SetDpi(dpi_);
  if (!channels_.Create(hwnd_, instance, kChannelsId, dpi_) || !status_.Create(hwnd_, instance) ||
      !measurements_.Create(hwnd_, instance) || !plot_.Create(hwnd_, instance)) {
    throw std::runtime_error("The viewer's window could not be made.");
  }
  SendMessageW(channels_.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  SendMessageW(measurements_.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  bigIcon_ = LoadViewerIcon(instance, SM_CXICON, dpi_);
  smallIcon_ = LoadViewerIcon(instance, SM_CXSMICON, dpi_);
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  // The dpi is known only once the window exists, so the size is corrected afterwards: at 144 dpi,
  // 1000 x 600 becomes 1500 x 900.
  SetWindowPos(hwnd_, nullptr, 0, 0, MulDiv(kWidth, dpi_, 96), MulDiv(kHeight, dpi_, 96),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Called directly too, because at 96 dpi the size above may not change and then no WM_SIZE
  // comes.
  PlaceChildren();
  FileChanged();
}

LRESULT ViewerWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: PlaceChildren(); return 0;
    case WM_SETFOCUS:
      // The focus can arrive before the constructor has made the plot.
      if (plot_.Hwnd() != nullptr) SetFocus(plot_.Hwnd());
      return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
    case WM_NOTIFY:
      if (channels_.IsCheckChange(*reinterpret_cast<const NMHDR*>(lParam))) {
        session_.Plot().SetShownChannels(channels_.Checked());
        plot_.Changed();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kPollTimer) Poll();
      if (wParam == kIndexingTimer) IndexingTick();
      return 0;
    case WM_DROPFILES: {
      // Given back before the file opens.
      const std::wstring path = FirstFile(DroppedFiles(reinterpret_cast<HDROP>(wParam)));
      if (!path.empty()) OpenFile(Narrow(path));
      return 0;
    }
    case kDpiChanged: OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    // Destroying the window sends WM_NCDESTROY before this returns; that clears hwnd_, which ends
    // RunViewerWindow's loop.
    case WM_CLOSE: window_.reset(); return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kPollTimer);
      KillTimer(hwnd_, kIndexingTimer);
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void ViewerWindow::OnCommand(WORD id) {
  const ViewerCommand* command = CommandOf(id);
  if (command == nullptr) return;
  switch (command->Id) {
    case CommandId::Open:
      if (const auto path = ChooseLogFile(hwnd_)) OpenFile(*path);
      break;
    case CommandId::Export:
      if (const auto path = ChoosePngFile(hwnd_)) ExportView(*path);
      break;
    // Goes through WM_CLOSE so that the menu and the window's close button end it in the same way.
    case CommandId::Quit: SendMessageW(hwnd_, WM_CLOSE, 0, 0); break;
    default: plot_.Run(*command); break;
  }
}

// The new dpi and font must be set before the window is resized, since PlaceChildren takes the
// list's width from dpi_ and the panel's height from font_.
void ViewerWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  font_.SetDpi(dpi_);
  SendMessageW(channels_.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  SendMessageW(measurements_.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  channels_.SetDpi(dpi_);
  plot_.FontChanged();
  // Resizing places the children anew.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lays out from the foot upwards: the bar places itself and tells its height, the list takes the
// left column, and the panel is cut from the bottom of the rest. A 1000 x 560 client area at 96
// dpi with a 24 pixel bar and a 60 pixel panel leaves a plot of 850 x 476. The limits keep sizes
// from going negative in a tiny window.
void ViewerWindow::PlaceChildren() {
  // WM_SIZE already comes while the constructor is making the children. The plot is made last, so
  // once it has a handle the others have theirs.
  if (hwnd_ == nullptr || status_.Hwnd() == nullptr || plot_.Hwnd() == nullptr) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int barHeight = status_.Resize();
  const int height = std::max(0, static_cast<int>(client.bottom) - barHeight);
  const int listWidth = std::min(MulDiv(kChannelsWidth, dpi_, 96), static_cast<int>(client.right));
  MoveWindow(channels_.Hwnd(), 0, 0, listWidth, height, TRUE);
  // The last column, without a header, fills what is left of the list.
  ListView_SetColumnWidth(channels_.Hwnd(), 0, LVSCW_AUTOSIZE_USEHEADER);
  const int plotWidth = std::max(0, static_cast<int>(client.right) - listWidth);
  const int panel = std::min(height, measurements_.Height(font_.Measure().LineHeight));
  MoveWindow(measurements_.Hwnd(), listWidth, height - panel, plotWidth, panel, TRUE);
  MoveWindow(plot_.Hwnd(), listWidth, 0, plotWidth, height - panel, TRUE);
}

// Title, timers, status and plot are refreshed whether or not the file opened, so that a failure
// shows as well.
bool ViewerWindow::OpenFile(const std::string& path) {
  const bool opened = session_.Open(path);
  SetWindowTextW(hwnd_, Widen(session_.Title()).c_str());
  FileChanged();
  plot_.Changed();
  return opened;
}

// FileChanged runs at each tick, whatever the answer, and may stop the very timer that called; the
// plot hears only of a change.
void ViewerWindow::Poll() {
  const bool changed = session_.Poll();
  FileChanged();
  if (changed) plot_.Changed();
}

void ViewerWindow::IndexingTick() {
  const bool changed = session_.IndexingTick();
  FileChanged();
  if (changed) plot_.Changed();
}

bool ViewerWindow::ExportView(const std::string& path) {
  const PlotPicture picture = plot_.Picture();
  // Replaces the message an earlier failed export may have left.
  status_.SetFileState(session_.StatusText());
  // An empty picture counts as a failure before WritePng is called, so a file already at `path`
  // stays as it is.
  if (!picture.Empty() && WritePng(path, picture.Width(), picture.Height(), picture.Pixels())) return true;
  status_.SetFileState(ExportFailedText(path));
  return false;
}

void ViewerWindow::ReadoutChanged(const std::string& text) { status_.SetReadout(text); }

void ViewerWindow::ViewChanged() {
  if (hwnd_ == nullptr) return;
  for (const ViewerCommand& command : Commands()) {
    if (!Checkable(command)) continue;
    CheckMenuItem(GetMenu(hwnd_), CommandWord(command.Id),
                  static_cast<UINT>(MF_BYCOMMAND | (Ticked(command, session_.Plot()) ? MF_CHECKED : MF_UNCHECKED)));
  }
  // The panel's height is read anew in PlaceChildren, so the plot gives up or regains the room.
  if (measurements_.SetText(session_.Plot().MeasurementText())) PlaceChildren();
}

void ViewerWindow::FileChanged() {
  // Acts only when the wish differs from the flag: calling SetTimer on a running timer restarts
  // its period, and frequent calls could keep it from ever firing.
  const auto keep = [this](UINT_PTR timer, bool& running, bool want, int periodMs) {
    if (running && !want) {
      KillTimer(hwnd_, timer);
      running = false;
    } else if (!running && want) {
      // If the system refuses the timer the flag stays false, and the next FileChanged tries
      // again.
      running = SetTimer(hwnd_, timer, static_cast<UINT>(periodMs), nullptr) != 0;
    }
  };
  keep(kPollTimer, polling_, session_.Following(), ViewerSession::kPollMs);
  keep(kIndexingTimer, indexing_, session_.IndexingNow(), ViewerSession::kIndexingMs);
  status_.SetFileState(session_.StatusText());
}

// HandlerProc also brings the text of exceptions thrown in OnMessage here; it stays until the
// file's state is next set.
void ViewerWindow::Failed(const std::string& what) { status_.SetFileState(what); }

void ViewerWindow::Dispatch(MSG& msg) {
  // A translated keystroke has already been sent as WM_COMMAND, so it must not be dispatched as
  // well.
  if (hwnd_ != nullptr && accelerators_ && TranslateAcceleratorW(hwnd_, accelerators_.get(), &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int RunViewerWindow(ViewerWindow& window) {
  ShowWindow(window.Hwnd(), SW_SHOWDEFAULT);
  UpdateWindow(window.Hwnd());
  SetFocus(window.PlotHwnd());
  MSG msg;
  // Closing the window posts no WM_QUIT, so hwnd_ is tested before each wait; otherwise
  // GetMessageW could block with no window left.
  while (window.Hwnd() != nullptr) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);  // WM_QUIT
    if (got == -1) return 1;
    window.Dispatch(msg);
  }
  return 0;
}

}  // namespace viewer::win32
