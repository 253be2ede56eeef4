/*
 * Builds and reads a list-view control with one checkable row per channel. Create makes the
 * window, has SetDpi draw and attach the swatches, then adds the rows, whose index serves as
 * channel number, image index and bit position alike. Checked asks the control itself, so no
 * second copy of the check states is kept here. IsCheckChange sorts out the parent's notifications
 * that make a new call to Checked worthwhile.
 */
#include "viewer/win32/ChannelList.h"

#include <string>

#include "format/Sample.h"
#include "viewer/common/PlotLayout.h"

namespace viewer::win32 {

namespace {

constexpr int kSwatchSize = 12;  // pixels at 96 dpi

// One swatch per channel, each a square of its trace's colour.
ImageListHandle Swatches(int dpi) {
  // At 144 dpi a swatch is 12 * 144 / 96 = 18 pixels a side.
  const int size = MulDiv(kSwatchSize, dpi, 96);
  ImageListHandle list(ImageList_Create(size, size, ILC_COLOR32, static_cast<int>(format::kChannels), 0));
  if (!list) return list;
  const WindowDc screen(nullptr);
  for (unsigned c = 0; c < format::kChannels; ++c) {
    const BitmapHandle bitmap(CreateCompatibleBitmap(screen.Get(), size, size));
    const MemoryDc dc(CreateCompatibleDC(screen.Get()));
    if (!bitmap || !dc) return ImageListHandle();
    {
      const Selected chosen(dc.get(), bitmap.get());
      const Rgb rgb = ChannelRgb(c);
      const BrushHandle brush(CreateSolidBrush(RGB(rgb.Red, rgb.Green, rgb.Blue)));
      const RECT all{0, 0, size, size};
      FillRect(dc.get(), &all, brush.get());
    }
    // The block above has ended, so the bitmap is out of the device context, as the image list
    // needs; the list copies it, and the bitmap can go with this pass.
    ImageList_Add(list.get(), bitmap.get(), nullptr);
  }
  return list;
}

}  // namespace

bool ChannelList::Create(HWND parent, HINSTANCE instance, int id, int dpi) {
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                              LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (hwnd_ == nullptr) return false;
  // Set before the rows go in: the style gives the list the state images that
  // ListView_SetCheckState chooses from.
  ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = MulDiv(120, dpi, 96);
  ListView_InsertColumn(hwnd_, 0, &column);
  SetDpi(dpi);
  // Inserting and checking rows sends LVN_ITEMCHANGED to the parent while this loop runs; the flag
  // has IsCheckChange turn those down.
  filling_ = true;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    std::wstring name = L"Channel " + std::to_wstring(c);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = static_cast<int>(c);
    item.iImage = static_cast<int>(c);
    item.pszText = name.data();
    ListView_InsertItem(hwnd_, &item);
    ListView_SetCheckState(hwnd_, c, TRUE);
  }
  filling_ = false;
  return true;
}

void ChannelList::SetDpi(int dpi) {
  ImageListHandle swatches = Swatches(dpi);
  // On failure the list keeps the images it had, which swatches_ still owns.
  if (!swatches) return;
  ListView_SetImageList(hwnd_, swatches.get(), LVSIL_SMALL);
  // The list let go of the old swatches just now.
  swatches_ = std::move(swatches);
}

std::uint8_t ChannelList::Checked() const {
  std::uint8_t checked = 0;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    // Channels 0 and 2 checked give 1 | 4 = 5.
    if (ListView_GetCheckState(hwnd_, c)) checked = static_cast<std::uint8_t>(checked | (1u << c));
  }
  return checked;
}

bool ChannelList::IsCheckChange(const NMHDR& header) const {
  if (filling_ || header.hwndFrom != hwnd_ || header.code != LVN_ITEMCHANGED) return false;
  // The cast holds only once the code is known to be LVN_ITEMCHANGED. A row merely selected or
  // focused leaves the state image bits equal, so the XOR below drops it.
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // The check box is the item's state image.
  return (change.uChanged & LVIF_STATE) != 0 && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
}

}  // namespace viewer::win32
