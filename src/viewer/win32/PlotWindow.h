#pragma once

// The plot's child window: paints what PlotControl drew (PlotPicture,
// through an off-screen bitmap, so it never flickers) and passes the
// mouse and the keys on to it as PlotControl's input. Zoom, pan, the
// readout and the layout are all PlotControl's.

#include <optional>
#include <string>

#include "viewer/common/PlotControl.h"
#include "viewer/common/ViewerCommands.h"
#include "viewer/common/ViewerSession.h"
#include "viewer/win32/PlotFont.h"
#include "viewer/win32/PlotPicture.h"
#include "viewer/win32/WindowClass.h"

namespace viewer::win32 {

// What the window around the plot hears from it.
class PlotEvents {
 public:
  virtual ~PlotEvents() = default;
  // What lies under the pointer now, in words (empty off the traces).
  virtual void ReadoutChanged(const std::string& text) = 0;
  // The view changed (span, mode or scales).
  virtual void ViewChanged() = 0;
  // Drawing found the file changed beyond growth and read it again.
  virtual void FileChanged() = 0;
  // Handling a message failed (no memory, say): what went wrong.
  virtual void Failed(const std::string& what) = 0;
};

class PlotWindow {
 public:
  PlotWindow(ViewerSession& session, PlotFont& font, PlotEvents& events);
  PlotWindow(const PlotWindow&) = delete;
  PlotWindow& operator=(const PlotWindow&) = delete;

  // Makes the window, a child of `parent` (which destroys it); false when
  // the system refuses.
  bool Create(HWND parent, HINSTANCE instance);
  HWND Hwnd() const noexcept { return hwnd_; }

  // The font changed (another resolution): the layout measures anew.
  void FontChanged();
  // A View command from the menu: as its key pressed on the plot.
  void Run(const ViewerCommand& command);
  // The plot may look different: painted again, the readout told again.
  void Changed();
  // The plot at the window's size as it would be painted now.
  PlotPicture Picture();

 private:
  friend LRESULT CALLBACK HandlerProc<PlotWindow>(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Failed(const std::string& what) { events_.Failed(what); }
  void Paint();
  void Wheel(WPARAM wParam, LPARAM lParam);
  bool KeyDown(WPARAM key);
  void MouseMove(Point at);
  // Where the pointer is in the window, when it is over it.
  std::optional<Point> PointerInside() const;

  ViewerSession& session_;
  PlotFont& font_;
  PlotEvents& events_;
  HWND hwnd_ = nullptr;
  bool trackingLeave_ = false;
};

}  // namespace viewer::win32
