#pragma once

// Owners of the system's drawing and window handles: each frees its handle
// the one way the system asks for it, once.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

// Frees a handle by `Free`, the one call the system asks for it.
template <auto Free>
struct FreedBy {
  template <typename Handle>
  void operator()(Handle handle) const noexcept {
    Free(handle);
  }
};

template <typename Handle, auto Free>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, FreedBy<Free>>;

using FontHandle = Owned<HFONT, DeleteObject>;
using BitmapHandle = Owned<HBITMAP, DeleteObject>;
using BrushHandle = Owned<HBRUSH, DeleteObject>;
using MemoryDc = Owned<HDC, DeleteDC>;
using ImageListHandle = Owned<HIMAGELIST, ImageList_Destroy>;
using AcceleratorsHandle = Owned<HACCEL, DestroyAcceleratorTable>;
using OwnedWindow = Owned<HWND, DestroyWindow>;
using IconHandle = Owned<HICON, DestroyIcon>;
// Until a window takes it: a window destroys its menu with itself.
using MenuHandle = Owned<HMENU, DestroyMenu>;
// Dropped files' names, given back to the system when read.
using DroppedFiles = Owned<HDROP, DragFinish>;

// A window's device context, given back to the window when done.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;

  HDC Get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object chosen into a device context, and the one it replaced put back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    // SelectObject's failure for a region is HGDI_ERROR, all bits set.
    if (previous_ != nullptr && previous_ != reinterpret_cast<HGDIOBJ>(~std::uintptr_t{0})) SelectObject(dc_, previous_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window's painting between BeginPaint and EndPaint.
class Painting {
 public:
  explicit Painting(HWND window) noexcept : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~Painting() { EndPaint(window_, &paint_); }
  Painting(const Painting&) = delete;
  Painting& operator=(const Painting&) = delete;

  HDC Dc() const noexcept { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace viewer::win32
