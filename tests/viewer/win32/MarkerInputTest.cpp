// The markers on the Windows window, set as the operator sets them: a
// click with Ctrl for A, with Shift for B, then Ctrl+Right twice moving B;
// the panel under the plot says what the Linux face says for the same file
// (ViewerWindowTest.cpp), worked out from the file's samples.
#include <gtest/gtest.h>

#include <string>

#include "../MarkerCase.h"
#include "viewer/win32/ViewerMenu.h"
#include "ViewerWindowFixture.h"

namespace viewer_win32_test {
namespace {

using namespace viewer_test;

class MarkerInputTest : public ViewerWindowTest {
 protected:
  void Click(int x, int y, WPARAM held) {
    SendMessageW(window.PlotHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | held, MAKELPARAM(x, y));
    SendMessageW(window.PlotHwnd(), WM_LBUTTONUP, held, MAKELPARAM(x, y));
  }

  void HoldControl(bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }

  bool Checked(viewer::CommandId id) {
    return (GetMenuState(GetMenu(window.Hwnd()), viewer::win32::CommandWord(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
  }

  // The panel's text as the control holds it, its lines back to '\n'.
  std::string PanelText() {
    const HWND panel = window.MeasurementsHwnd();
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(panel)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(panel, text.data(), static_cast<int>(text.size()))));
    std::string lines;
    for (const char c : platform::win32::Narrow(text)) {
      if (c != '\r') lines += c;
    }
    return lines;
  }

  bool PanelShown() { return (GetWindowLongW(window.MeasurementsHwnd(), GWL_STYLE) & WS_VISIBLE) != 0; }
};

TEST_F(MarkerInputTest, MeasuresBetweenTheMarkersTheOperatorPlaces) {
  ASSERT_TRUE(OpenLog(format::lfRaw, MarkerWords()));
  EXPECT_EQ(window.MeasurementText(), "");
  EXPECT_FALSE(PanelShown());
  const viewer::Box area = window.Plot().TracesArea();
  // A sample per column.
  window.Plot().SetSpan(kMarkerFirst, kMarkerFirst + static_cast<std::uint64_t>(area.Width));
  const int y = area.Top + area.Height / 3;
  Click(area.Left + static_cast<int>(kMarkerA - kMarkerFirst), y, MK_CONTROL);
  Click(area.Left + static_cast<int>(kMarkerBClicked - kMarkerFirst), y, MK_SHIFT);
  HoldControl(true);
  SendMessageW(window.PlotHwnd(), WM_KEYDOWN, VK_RIGHT, 1);
  SendMessageW(window.PlotHwnd(), WM_KEYDOWN, VK_RIGHT, 1);
  HoldControl(false);
  EXPECT_EQ(window.Plot().First(), kMarkerFirst);
  EXPECT_EQ(window.MeasurementText(), MarkerMeasurement(kMarkerA, kMarkerB));
  EXPECT_EQ(PanelText(), MarkerMeasurement(kMarkerA, kMarkerB));
  EXPECT_TRUE(PanelShown());
  // The plot made room for the panel, its columns as they were.
  EXPECT_EQ(window.Plot().TracesArea().Width, area.Width);

  EXPECT_TRUE(Checked(viewer::CommandId::Volts));
  SendMessageW(window.PlotHwnd(), WM_KEYDOWN, 'V', 1);
  EXPECT_FALSE(Checked(viewer::CommandId::Volts));
  EXPECT_NE(window.MeasurementText().find("in counts"), std::string::npos);
  SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(viewer::win32::CommandWord(viewer::CommandId::ClearMarkers), 0), 0);
  EXPECT_EQ(window.MeasurementText().rfind("A not placed   B not placed", 0), 0u) << window.MeasurementText();
  SendMessageW(window.PlotHwnd(), WM_KEYDOWN, 'M', 1);
  EXPECT_EQ(window.MeasurementText(), "");
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(Checked(viewer::CommandId::Measurements));
}

// The clock axis by its key, ticked in the menu.
TEST_F(MarkerInputTest, TheClockKeySwitchesTheTimeAxis) {
  ASSERT_TRUE(OpenLog(format::lfRaw, MarkerWords()));
  EXPECT_FALSE(Checked(viewer::CommandId::ClockTime));
  SendMessageW(window.PlotHwnd(), WM_KEYDOWN, 'T', 1);
  EXPECT_TRUE(window.Plot().ClockAxis());
  EXPECT_TRUE(Checked(viewer::CommandId::ClockTime));
}

}  // namespace
}  // namespace viewer_win32_test
