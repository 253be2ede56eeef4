// The operator's input on the Windows window, sent as the system sends it:
// each key, wheel, drag and menu command changes the view as PlotControl
// says, compared with a reference session driven the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "viewer/win32/ViewerMenu.h"
#include "ViewerWindowFixture.h"

namespace viewer_win32_test {
namespace {

using namespace recording_test;
using viewer::Modifiers;
using viewer::PlotKey;
using viewer::PlotMode;

// Both plots zoomed in on the same samples, so that every key has room.
class PlotInputTest : public ViewerWindowTest {
 protected:
  // OpenLog writes the file that OpenReference then reads, so it comes first. A log that fails to
  // open ends SetUp with a fatal failure, and gtest then skips the test body.
  void SetUp() override {
    ASSERT_TRUE(OpenLog(format::lfRaw, ScanWords(4000, 0)));
    OpenReference(LogName(format::lfRaw));
    window.Plot().SetSpan(1000, 2000);
    reference.Plot().SetSpan(1000, 2000);
  }

  // Compares the span, the mode and both vertical zoom factors, whichever mode is on. These are
  // non-fatal checks, so one call reports every difference. Both plots could agree by having
  // ignored the input, so several tests add a check that the view moved at all.
  void ExpectSameView() {
    EXPECT_EQ(window.Plot().First(), reference.Plot().First());
    EXPECT_EQ(window.Plot().Last(), reference.Plot().Last());
    EXPECT_EQ(window.Plot().Mode(), reference.Plot().Mode());
    EXPECT_EQ(window.Plot().CountsZoom().Lanes, reference.Plot().CountsZoom().Lanes);
    EXPECT_EQ(window.Plot().CountsZoom().Overlaid, reference.Plot().CountsZoom().Overlaid);
  }

  // SendMessageW returns only after the window procedure has handled the message, so the view can
  // be read straight away. The last argument is a repeat count of one.
  void PressKey(WPARAM key) { SendMessageW(window.PlotHwnd(), WM_KEYDOWN, key, 1); }

  bool OverlaidChecked() {
    return (GetMenuState(GetMenu(window.Hwnd()), viewer::win32::CommandWord(viewer::CommandId::Overlaid), MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
};

// Where the system puts the pointer: on a whole pixel.
viewer::Point PixelPoint(int x, int y) { return viewer::Point{static_cast<double>(x), static_cast<double>(y)}; }

// Key is what the window is sent, Expected what the reference plot is told in its place.
struct KeyCase {
  WPARAM Key;
  PlotKey Expected;
};

TEST_F(PlotInputTest, EachKeyDoesWhatThePlotsKeyDoes) {
  const KeyCase cases[] = {
      {VK_ADD, PlotKey::ZoomIn},       {VK_OEM_PLUS, PlotKey::ZoomIn},   {VK_SUBTRACT, PlotKey::ZoomOut},
      {VK_OEM_MINUS, PlotKey::ZoomOut}, {VK_LEFT, PlotKey::PanLeft},      {VK_RIGHT, PlotKey::PanRight},
      {VK_HOME, PlotKey::Start},        {VK_END, PlotKey::End},           {'F', PlotKey::ShowAll},
      {'O', PlotKey::ToggleOverlaid},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.Key));
    // Each key starts from 1000 to 2000 again, so a pan or zoom by the case before cannot pile up
    // against an end of the log. The mode is not put back: a case placed after 'O' would run on
    // the overlaid plot.
    window.Plot().SetSpan(1000, 2000);
    reference.Plot().SetSpan(1000, 2000);
    PressKey(c.Key);
    reference.Plot().Key(c.Expected, {}, std::nullopt);
    ExpectSameView();
  }
  // Up and Down alone are the window's to scroll with, not the plot's.
  const auto before = window.Plot().CountsZoom().Lanes;
  PressKey(VK_UP);
  EXPECT_EQ(window.Plot().CountsZoom().Lanes, before);
}

// WM_KEYDOWN carries no modifier flags, so Shift is set in the thread's keyboard table, which is
// where GetKeyState looks.
TEST_F(PlotInputTest, ShiftAndUpOrDownZoomTheCounts) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit of a key's entry means that it is held down.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  PressKey(VK_UP);
  PressKey(VK_UP);
  PressKey(VK_DOWN);
  // Shift is let go again before the checks, as the table belongs to the thread and would outlast
  // this test.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  for (const PlotKey key : {PlotKey::Up, PlotKey::Up, PlotKey::Down}) {
    reference.Plot().Key(key, Modifiers{true, false}, std::nullopt);
  }
  // Two steps up and one down leave one step of zoom. Without this check the test would also pass
  // if neither plot had zoomed.
  ASSERT_NE(window.Plot().CountsZoom(), viewer::VerticalZoom{});
  ExpectSameView();
}

// Steps is Delta in notches of 120, so -240 is -2. In Expected the first flag stands for Shift and
// the second for Control, matching the MK_ flags in Keys.
struct WheelCase {
  UINT Message;
  int Delta;
  WORD Keys;
  int Steps;
  Modifiers Expected;
};

// Nothing is reset between the cases: each one zooms on from the view the last one left, in the
// window and the reference alike.
TEST_F(PlotInputTest, TheWheelZoomsAroundThePointer) {
  const WheelCase cases[] = {
      {WM_MOUSEWHEEL, 120, 0, 1, {}},
      {WM_MOUSEWHEEL, -240, 0, -2, {}},
      {WM_MOUSEWHEEL, 120, MK_SHIFT, 1, {true, false}},
      // Shift and the wheel, as some systems send them: sideways.
      {WM_MOUSEHWHEEL, 240, MK_SHIFT, 2, {true, false}},
      {WM_MOUSEWHEEL, -120, MK_SHIFT | MK_CONTROL, -1, {true, true}},
  };
  const viewer::Box area = window.Plot().TracesArea();
  // A point off the middle both ways, so that zooming around the centre instead of the pointer
  // would give another view.
  const int x = area.Left + area.Width / 4;
  const int y = area.Top + area.Height / 3;
  for (const WheelCase& c : cases) {
    SCOPED_TRACE("delta " + std::to_string(c.Delta) + " keys " + std::to_string(c.Keys));
    // The delta travels as a signed 16-bit number in the high word: -240 goes as 0xFF10. Unlike
    // the other mouse messages, the wheel's give the pointer in screen coordinates, hence
    // ScreenPoint here and plain MAKELPARAM in the drags.
    SendMessageW(window.PlotHwnd(), c.Message, MAKEWPARAM(c.Keys, static_cast<WORD>(static_cast<short>(c.Delta))),
                 ScreenPoint(window.PlotHwnd(), x, y));
    reference.Plot().Wheel(c.Steps, c.Expected, PixelPoint(x, y));
    ExpectSameView();
  }
  EXPECT_NE(window.Plot().CountsZoom(), viewer::VerticalZoom{});
  // 1000 is the width that SetUp gave the span, so an unchanged width means the wheel never zoomed
  // it.
  EXPECT_NE(window.Plot().Last() - window.Plot().First(), 1000u);
}

TEST_F(PlotInputTest, DraggingPansAndADoubleClickShowsAll) {
  const viewer::Box area = window.Plot().TracesArea();
  const int y = area.Top + area.Height / 2;
  const int from = area.Left + area.Width / 2;
  SendMessageW(window.PlotHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
  SendMessageW(window.PlotHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from - 100, y));
  SendMessageW(window.PlotHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(from - 100, y));
  // Moving on after the button is up pans no more.
  SendMessageW(window.PlotHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(from - 200, y));
  // The reference gets no counterpart of the move after the release, so a window that went on
  // panning would differ here.
  reference.Plot().Press(PixelPoint(from, y));
  reference.Plot().Drag(PixelPoint(from - 100, y));
  reference.Plot().Release();
  ExpectSameView();
  // Dragging 100 pixels to the left brings later samples into view, so the first one shown must
  // rise above 1000.
  EXPECT_GT(window.Plot().First(), 1000u);

  // The reference is left where it was: the expected span is the whole log of 4000 words, written
  // out.
  SendMessageW(window.PlotHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(from, y));
  EXPECT_EQ(window.Plot().First(), 0u);
  EXPECT_EQ(window.Plot().Last(), 4000u);
}

// Held is what the reference's key is pressed with; the menu command itself carries no modifiers.
struct CommandCase {
  WORD Command;
  PlotKey Key;
  Modifiers Held;
};

// The view carries over from case to case. The last vertical zoom therefore comes after Overlaid
// has switched the mode, and exercises the overlaid zoom rather than the one for lanes.
TEST_F(PlotInputTest, TheViewMenuDoesWhatItsKeysDo) {
  const CommandCase cases[] = {
      {viewer::win32::CommandWord(viewer::CommandId::ZoomIn), PlotKey::ZoomIn, {}},
      {viewer::win32::CommandWord(viewer::CommandId::ZoomOut), PlotKey::ZoomOut, {}},
      {viewer::win32::CommandWord(viewer::CommandId::ZoomInVertically), PlotKey::Up, {true, true}},
      {viewer::win32::CommandWord(viewer::CommandId::ZoomOutVertically), PlotKey::Down, {true, true}},
      {viewer::win32::CommandWord(viewer::CommandId::ZoomInVertically), PlotKey::Up, {true, true}},
      {viewer::win32::CommandWord(viewer::CommandId::Overlaid), PlotKey::ToggleOverlaid, {}},
      {viewer::win32::CommandWord(viewer::CommandId::ZoomInVertically), PlotKey::Up, {true, true}},
      {viewer::win32::CommandWord(viewer::CommandId::ShowAll), PlotKey::ShowAll, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.Command));
    // A zero high word and a zero last argument mark the command as coming from a menu, not from
    // an accelerator or a control.
    SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(c.Command, 0), 0);
    reference.Plot().Key(c.Key, c.Held, std::nullopt);
    ExpectSameView();
  }
}

// Switches on by key and off by menu, so the mark has to follow the mode itself and not just the
// menu's own handler.
TEST_F(PlotInputTest, TheOverlaidMarkFollowsTheModeByKeyAndMenu) {
  EXPECT_FALSE(OverlaidChecked());
  PressKey('O');
  EXPECT_EQ(window.Plot().Mode(), PlotMode::Overlaid);
  EXPECT_TRUE(OverlaidChecked());
  SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(viewer::win32::CommandWord(viewer::CommandId::Overlaid), 0), 0);
  EXPECT_EQ(window.Plot().Mode(), PlotMode::Lanes);
  EXPECT_FALSE(OverlaidChecked());
}

TEST_F(PlotInputTest, TheChannelBoxesShowAndHideLanes) {
  EXPECT_EQ(window.Plot().ShownChannels(), 0xFF);
  // As the operator ticks or clears the boxes.
  ListView_SetCheckState(window.ChannelsHwnd(), 3, FALSE);
  ListView_SetCheckState(window.ChannelsHwnd(), 6, FALSE);
  EXPECT_FALSE(ListView_GetCheckState(window.ChannelsHwnd(), 3));
  // Bit c stands for channel c: 0xFF without 0x08 (channel 3) and 0x40 (channel 6) is 0xB7, which
  // leaves six lanes. Ticking channel 3 again adds 0x08 and gives 0xBF.
  EXPECT_EQ(window.Plot().ShownChannels(), 0xB7);
  EXPECT_EQ(window.Plot().Frame().Layout.Lanes.size(), 6u);
  ListView_SetCheckState(window.ChannelsHwnd(), 3, TRUE);
  EXPECT_EQ(window.Plot().ShownChannels(), 0xBF);
}

TEST_F(PlotInputTest, ThePointerReadsOutTheSampleUnderIt) {
  const viewer::Box area = window.Plot().TracesArea();
  const int x = area.Left + area.Width / 3;
  const int y = area.Top + 5;
  SendMessageW(window.PlotHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  const std::string readout = reference.Plot().ReadoutAt(PixelPoint(x, y));
  // Guards the next comparison, which two empty texts would also pass.
  EXPECT_NE(readout, "");
  EXPECT_EQ(ReadoutText(window), readout);
  // Off the traces there is nothing to read out; nor once the pointer left.
  SendMessageW(window.PlotHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(window.PlotHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(ReadoutText(window), "");
  // Brings the readout back first; otherwise the text would still be empty from the move to (1,
  // 1), and the check after WM_MOUSELEAVE would prove nothing.
  SendMessageW(window.PlotHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(window.PlotHwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(ReadoutText(window), "");
}

}  // namespace
}  // namespace viewer_win32_test

namespace viewer_win32_test {
namespace {

// Gives 0 for a layout without labels.
int TallestLabel(const viewer::PlotLayout& layout) {
  int tallest = 0;
  for (const viewer::Label& label : layout.Labels) tallest = std::max(tallest, label.Where.Height);
  return tallest;
}

// Moved to a display of twice the resolution, the window takes the size
// the system suggests and the plot's labels are laid out in the larger font.
TEST_F(PlotInputTest, ADisplayOfAnotherResolutionEnlargesTheLabels) {
  const int before = TallestLabel(window.Plot().Frame().Layout);
  RECT suggested{40, 40, 40 + 900, 40 + 600};
  // The message carries the new resolution in both words, 192 being twice the standard 96, and a
  // pointer to the suggested rectangle. The local may be passed because the call returns only once
  // the message is handled.
  SendMessageW(window.Hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  RECT placed{};
  GetWindowRect(window.Hwnd(), &placed);
  EXPECT_EQ(placed.right - placed.left, 900);
  const int after = TallestLabel(window.Plot().Frame().Layout);
  // Asks for one and a half times the height rather than exactly twice, which leaves room for
  // rounding in font heights: 14 must become at least 21.
  EXPECT_GE(after, before * 3 / 2) << before << " then " << after;
  // The window's picture still matches the shared drawing at its new size.
  ASSERT_TRUE(window.ExportView(PathOf("large.png")));
  RECT client{};
  GetClientRect(window.PlotHwnd(), &client);
  // A client rectangle starts at 0, so its right edge is its width.
  EXPECT_EQ(window.Plot().Frame().Pixels.Width(), client.right);
}

}  // namespace
}  // namespace viewer_win32_test

namespace viewer_win32_test {
namespace {

// Every channel by name, checked, and its whole name in view.
TEST_F(ViewerWindowTest, ListsEveryChannelCheckedByItsName) {
  // No log is opened here, so the list has to be filled and ticked by the window's creation alone.
  const HWND list = window.ChannelsHwnd();
  ASSERT_EQ(ListView_GetItemCount(list), 8);
  for (int c = 0; c < 8; ++c) {
    wchar_t text[32] = {};
    ListView_GetItemText(list, c, 0, text, 32);
    EXPECT_EQ(platform::win32::Narrow(text), "Channel " + std::to_string(c));
    EXPECT_TRUE(ListView_GetCheckState(list, c));
    EXPECT_GE(ListView_GetColumnWidth(list, 0), ListView_GetStringWidth(list, text));
  }
}

}  // namespace
}  // namespace viewer_win32_test
