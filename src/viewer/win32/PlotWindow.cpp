#include "viewer/win32/PlotWindow.h"

#include "viewer/win32/GdiHandles.h"
#include "viewer/win32/ViewerMenu.h"

namespace viewer::win32 {

namespace {

constexpr wchar_t kClassName[] = L"logview.Plot";
constexpr int kWheelStep = WHEEL_DELTA;

bool Held(int key) { return GetKeyState(key) < 0; }

// The system knows the pointer to a whole pixel.
Point PointOf(const POINT& at) { return Point{static_cast<double>(at.x), static_cast<double>(at.y)}; }

// A mouse message's point: in the window, or on the screen for the wheel.
POINT PointIn(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

PlotWindow::PlotWindow(ViewerSession& session, PlotFont& font, PlotEvents& events)
    : session_(session), font_(font), events_(events) {}

bool PlotWindow::Create(HWND parent, HINSTANCE instance) {
  // Double clicks show everything.
  if (!RegisterOnce<PlotWindow>(instance, kClassName, CS_DBLCLKS, IDC_CROSS, nullptr)) return false;
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, parent, nullptr,
                          instance, this);
  if (hwnd_ == nullptr) return false;
  FontChanged();
  return true;
}

void PlotWindow::FontChanged() {
  session_.Plot().SetMeasure(font_.Measure());
  Changed();
}

LRESULT PlotWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;  // the picture covers every pixel
    case WM_PAINT: Paint(); return 0;
    // Into a context of the caller's (a print, a picture of the window).
    case WM_PRINTCLIENT: Picture().CopyTo(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SIZE: Changed(); return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: Wheel(wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      SetCapture(hwnd_);
      session_.Plot().Press(PointOf(PointIn(lParam)), Modifiers{(wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0});
      // A marker placed.
      if ((wParam & (MK_SHIFT | MK_CONTROL)) != 0) Changed();
      return 0;
    case WM_MOUSEMOVE: MouseMove(PointOf(PointIn(lParam))); return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd_) ReleaseCapture();
      session_.Plot().Release();
      return 0;
    case WM_CAPTURECHANGED: session_.Plot().Release(); return 0;
    case WM_LBUTTONDBLCLK:
      session_.Plot().ShowAll();
      Changed();
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      events_.ReadoutChanged({});
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(wParam)) return 0;
      break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

PlotPicture PlotWindow::Picture() {
  // Drawing reads the file: one cut short or replaced is read again first.
  if (session_.CheckBeforeDraw()) events_.FileChanged();
  return PlotPicture(session_.Plot().Frame(), font_.Get());
}

void PlotWindow::Paint() {
  const Painting painting(hwnd_);
  const PlotPicture picture = Picture();
  picture.CopyTo(painting.Dc());
}

void PlotWindow::Changed() {
  if (hwnd_ == nullptr) return;
  // The control keeps the window's size from here: WM_SIZE comes here too.
  RECT client{};
  GetClientRect(hwnd_, &client);
  session_.Plot().SetBounds(Box{0, 0, client.right - client.left, client.bottom - client.top});
  InvalidateRect(hwnd_, nullptr, FALSE);
  // What lies under a pointer that stays put changes with the view.
  if (const auto pointer = PointerInside()) events_.ReadoutChanged(session_.Plot().ReadoutAt(*pointer));
  events_.ViewChanged();
}

void PlotWindow::Run(const ViewerCommand& command) {
  if (RunOnPlot(command, session_.Plot(), PointerInside())) Changed();
}

bool PlotWindow::KeyDown(WPARAM key) {
  const auto plotKey = PlotKeyOf(KeyOf(key));
  if (!plotKey) return false;
  if (!session_.Plot().Key(*plotKey, Modifiers{Held(VK_SHIFT), Held(VK_CONTROL)}, PointerInside())) return false;
  Changed();
  return true;
}

void PlotWindow::Wheel(WPARAM wParam, LPARAM lParam) {
  // Some systems turn a wheel turned with Shift into a sideways one.
  const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / kWheelStep;
  const WORD keys = GET_KEYSTATE_WPARAM(wParam);
  POINT at = PointIn(lParam);
  ScreenToClient(hwnd_, &at);
  const Modifiers modifiers{(keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0};
  if (session_.Plot().Wheel(steps, modifiers, PointOf(at))) Changed();
}

void PlotWindow::MouseMove(Point at) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  if (session_.Plot().Dragging()) {
    session_.Plot().Drag(at);
    InvalidateRect(hwnd_, nullptr, FALSE);
    events_.ViewChanged();
  }
  events_.ReadoutChanged(session_.Plot().ReadoutAt(at));
}

std::optional<Point> PlotWindow::PointerInside() const {
  POINT at{};
  // Over the plot as shown: not when hidden or covered.
  if (!GetCursorPos(&at) || WindowFromPoint(at) != hwnd_ || !ScreenToClient(hwnd_, &at)) return std::nullopt;
  return PointOf(at);
}

}  // namespace viewer::win32
