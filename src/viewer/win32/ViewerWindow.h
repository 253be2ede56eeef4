#pragma once

// logview's main window on Windows: the menu, the channel list on the
// left, the plot, the status bar (the readout, the file's state). It owns
// the session with its file, polls it on timers and passes the operator's
// choices on; the plot's own input is PlotWindow's.
//
// Everything runs on the window's thread.

#include <string>

#include "viewer/common/ViewerSession.h"
#include "viewer/win32/ChannelList.h"
#include "viewer/win32/GdiHandles.h"
#include "viewer/win32/MeasurementPanel.h"
#include "viewer/win32/PlotFont.h"
#include "viewer/win32/PlotWindow.h"
#include "viewer/win32/StatusBar.h"
#include "viewer/win32/WindowClass.h"

namespace viewer::win32 {

class ViewerWindow : private PlotEvents {
 public:
  // Makes the window, hidden, with nothing open. Throws std::runtime_error
  // when the system cannot make it.
  // Opens files through `env`, which outlives the window.
  ViewerWindow(platform::Env& env, HINSTANCE instance);

  HWND Hwnd() const noexcept { return hwnd_; }
  HWND PlotHwnd() const noexcept { return plot_.Hwnd(); }
  HWND ChannelsHwnd() const noexcept { return channels_.Hwnd(); }

  // Opens `path` (UTF-8) in place of the file shown; false, and the plot
  // and the status say why, when it cannot be shown.
  bool OpenFile(const std::string& path);
  // Writes the plot as shown, at the plot's size, to `path` (UTF-8) as PNG.
  bool ExportView(const std::string& path);
  // The status bar: the pointer's readout, then the file's state.
  HWND StatusHwnd() const noexcept { return status_.Hwnd(); }
  // What the markers measure, under the plot; empty when not shown.
  const std::string& MeasurementText() const { return measurements_.Text(); }
  HWND MeasurementsHwnd() const noexcept { return measurements_.Hwnd(); }
  PlotControl& Plot() { return session_.Plot(); }
  bool IndexingNow() const { return session_.IndexingNow(); }

  // What the timers do: take in what the file gained, and what the
  // indexing worker did.
  void Poll();
  void IndexingTick();

  // Hands one message of the thread's queue to the window's keys or
  // dispatches it. For the message loops.
  void Dispatch(MSG& msg);

 private:
  friend LRESULT CALLBACK HandlerProc<ViewerWindow>(HWND, UINT, WPARAM, LPARAM);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(WORD id);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void PlaceChildren();

  // PlotEvents
  void ReadoutChanged(const std::string& text) override;
  void ViewChanged() override;
  // Also after every change of the session: runs the timers it needs now
  // and shows what it says of its file.
  void FileChanged() override;
  void Failed(const std::string& what) override;

  int dpi_ = 96;
  // Before the session: its plot measures text through it to the end.
  PlotFont font_{96};
  ViewerSession session_;
  AcceleratorsHandle accelerators_;
  IconHandle bigIcon_;
  IconHandle smallIcon_;
  ChannelList channels_;
  StatusBar status_;
  MeasurementPanel measurements_;
  PlotWindow plot_{session_, font_, *this};
  bool polling_ = false;
  bool indexing_ = false;
  // Last: destroyed first, while what its children refer to is still here.
  HWND hwnd_ = nullptr;
  OwnedWindow window_;
};

// Shows `window` and runs the message loop until it is closed; returns the
// program's exit code.
int RunViewerWindow(ViewerWindow& window);

}  // namespace viewer::win32
