#pragma once

// The font the plot's labels are written and measured in: the system's
// message font at the window's resolution, held in a device context of its
// own so the layout can measure text whenever it lays the plot out.

#include <optional>

#include "viewer/common/PlotLayout.h"
#include "viewer/win32/GdiHandles.h"

namespace viewer::win32 {

class PlotFont {
 public:
  explicit PlotFont(int dpi);

  // The font at another resolution; handles from Get() before are gone.
  void SetDpi(int dpi);
  HFONT Get() const noexcept { return font_.get(); }
  // For PlotControl::SetMeasure; refers to this object, which must outlive
  // every use of it.
  TextMeasure Measure() const;

 private:
  MemoryDc dc_;
  FontHandle font_;
  // Put back first: a font still chosen into a context cannot be deleted.
  std::optional<Selected> chosen_;
};

}  // namespace viewer::win32
