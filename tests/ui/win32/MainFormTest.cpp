#include "ui/win32/MainForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Win32WindowDriver.h"
#include "common/RunChecks.h"
#include "format/LogFormat.h"
#include "platform/win32/WideText.h"
#include "sim/SimControl.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MainFormResources.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::Narrow;
using window_tests::Placed;
using window_tests::Text;
using window_tests::TTestForm;

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

HWND Item(const TMainForm& form, int id) { return GetDlgItem(form.Hwnd(), id); }

// Handles the window's messages until `done`; false on the hang guard.
bool Until(TMainForm& form, const std::function<bool()>& done) {
  return testing_support::PollUntil(done, testing_support::kHangDeadline, [&form] { form.ProcessMessages(); });
}

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }
};

// ------------------------------------------------------------ initial state

// What the shared test (../common/WindowTest.cpp) cannot ask of both
// faces: the dialog's own styles, buttons and icons.
TEST_F(MainFormTest, ControlsAreTheDialogsOwn) {
  TTestForm form;
  EXPECT_NE(SendMessageW(form.Hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_FALSE(IsWindowVisible(form.Hwnd()));  // shown by start-up, after FormCreate
  EXPECT_EQ(GetWindowLongPtrW(form.DeviceCombo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  for (HWND label : {form.Label3, form.Label1, form.DepthLabel}) {
    EXPECT_EQ(GetWindowLongPtrW(label, GWL_STYLE) & (SS_TYPEMASK | SS_CENTERIMAGE), SS_CENTER | SS_CENTERIMAGE);
  }
  // Go is the default button (Enter), Stop the cancel button (Escape).
  EXPECT_EQ(LOWORD(SendMessageW(form.Hwnd(), DM_GETDEFID, 0, 0)), GetDlgCtrlID(form.GoButton));
  EXPECT_EQ(GetDlgCtrlID(form.StopButton), IDCANCEL);
  const auto memoStyle = GetWindowLongPtrW(form.LogMemo, GWL_STYLE);
  EXPECT_TRUE(memoStyle & ES_MULTILINE);
  EXPECT_TRUE(memoStyle & WS_VSCROLL);
  EXPECT_FALSE(memoStyle & ES_READONLY);
  EXPECT_FALSE(memoStyle & (ES_AUTOHSCROLL | WS_HSCROLL));  // lines wrap at its width
}

// The board list and the radio items in their groups; the controls'
// places in the window are the shared test's.
TEST_F(MainFormTest, BoardListAndRadioItemsAt96Dpi) {
  TTestForm form;
  // The board list, closed, lies in the group under its caption.
  const RECT combo = Placed(form, form.DeviceCombo);
  EXPECT_EQ(combo.bottom - combo.top, 21);
  EXPECT_GE(combo.top, 11);
  EXPECT_LE(combo.bottom, 37);
  EXPECT_GT(combo.left, 152);
  EXPECT_LT(combo.right, 446);
  // The radio items in their groups, below the captions, in order.
  for (const auto& [first, items, group] : {std::tuple{IDC_RANGEITEM0, IDC_RANGEITEMS, form.RangeRadios},
                                            std::tuple{IDC_LOGFORMATITEM0, IDC_LOGFORMATITEMS, form.LogFormatRadios}}) {
    const RECT box = Placed(form, group);
    LONG below = box.top + 11;
    for (int k = 0; k < items; ++k) {
      const RECT r = Placed(form, Item(form, first + k));
      EXPECT_GE(r.top, below) << first + k;
      EXPECT_GE(r.bottom - r.top, 13) << first + k;
      EXPECT_LE(r.bottom, box.bottom) << first + k;
      EXPECT_GT(r.left, box.left);
      EXPECT_LT(r.right, box.right);
      below = r.bottom;
    }
  }
}

// ---------------------------------------------------------------- board list

// Also the window's own part: the entries decoded from the system's code
// page, Windows-1252 here (the prefix's).
TEST_F(MainFormTest, BoardListShowsNamesInTheSystemsCodePageAndSelectsTheFirst) {
  sim::SetBoards({{"Caf\xE9", 0xCAFE, 0}, {"Gr\xF6\xDF" "e", 0x1608, 0}});
  TTestForm form;
  std::vector<std::string> entries;
  const auto count = SendMessageW(form.DeviceCombo, CB_GETCOUNT, 0, 0);
  for (WPARAM i = 0; i < static_cast<WPARAM>(count); ++i) {
    std::wstring entry(static_cast<std::size_t>(SendMessageW(form.DeviceCombo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    entry.resize(static_cast<std::size_t>(
        SendMessageW(form.DeviceCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
    entries.push_back(Narrow(entry));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"[0] Caf\xC3\xA9 - DeviceID: CAFE",
                                               "[1] Gr\xC3\xB6\xC3\x9F" "e - DeviceID: 1608"}));
  EXPECT_EQ(form.DeviceIndex(), 0);
}

// ------------------------------------------------------------------ error box

// The box's title: the running program's file name, from the system's path
// with its "\" folders.
TEST(ErrorBox, TitleIsTheProgramsFileName) { EXPECT_EQ(ApplicationTitle(), UI_TESTS_FILE_BASE_NAME); }

// ------------------------------------------------------------------ whole runs
//
// The real Go and Stop commands on the simulated board, with the log files
// a run leaves.

class MainFormRun : public MainFormTest {
 protected:
  static void Select(const TMainForm& form, int firstItem, int index) { Click(Item(form, firstItem + index)); }

  fs::path OnlyLogFile(const std::string& suffix, std::uint8_t format) const {
    return window_tests::OnlyLogFile(scratch_.Path(), suffix, format);
  }

  testing_support::ScratchDirectory scratch_;
};

// The session ending during a run stops it as closing does (the shared
// test's): the file is complete.
TEST_F(MainFormRun, EndingTheSessionDuringARunLeavesACompleteFile) {
  TMainForm form(GetModuleHandleW(nullptr), platform::DefaultEnv());
  Select(form, IDC_LOGFORMATITEM0, format::lfRaw);
  Click(form.DifferentialCheck);  // 8 channels become 4
  Click(form.GoButton);
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until(form, [] { return sim::WordsDelivered() >= 2 * 7680; }));
  EXPECT_EQ(SendMessageW(form.Hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageW(form.Hwnd(), WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(form.IsOpen());
  EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
  EXPECT_FALSE(sim::DmaStarted(0));
  window_tests::ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1D", format::lfRaw), 4);
}

}  // namespace

window_tests::Face window_tests::TheFace() {
  return {"Windows", &window_tests::MakeWin32Window, &window_tests::MakeWin32WindowOn};
}
