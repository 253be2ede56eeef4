#pragma once

// Owners of the system's drawing and window handles: each frees its handle
// the one way the system asks for it, once.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct MemoryDcDeleter {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct ImageListDeleter {
  void operator()(HIMAGELIST list) const noexcept { ImageList_Destroy(list); }
};
struct AcceleratorsDeleter {
  void operator()(HACCEL table) const noexcept { DestroyAcceleratorTable(table); }
};
struct WindowDeleter {
  void operator()(HWND window) const noexcept { DestroyWindow(window); }
};
struct MenuDeleter {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
struct IconDeleter {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};

template <typename Handle, typename Deleter>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Deleter>;

using FontHandle = Owned<HFONT, GdiObjectDeleter>;
using BitmapHandle = Owned<HBITMAP, GdiObjectDeleter>;
using BrushHandle = Owned<HBRUSH, GdiObjectDeleter>;
using MemoryDc = Owned<HDC, MemoryDcDeleter>;
using ImageListHandle = Owned<HIMAGELIST, ImageListDeleter>;
using AcceleratorsHandle = Owned<HACCEL, AcceleratorsDeleter>;
using OwnedWindow = Owned<HWND, WindowDeleter>;
using IconHandle = Owned<HICON, IconDeleter>;
// Until a window takes it: a window destroys its menu with itself.
using MenuHandle = Owned<HMENU, MenuDeleter>;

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
