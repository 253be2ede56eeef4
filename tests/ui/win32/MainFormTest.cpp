#include "ui/win32/MainForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "control/RunCommands.h"
#include "format/LogFormat.h"
#include "logging/Notifications.h"
#include "platform/win32/WideText.h"
#include "sim/SimControl.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MainFormResources.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::Narrow;
using platform::win32::Widen;

const std::string kHaltLine1 = "Logging too backed up, risk of memory overflow. Halting.";
const std::string kHaltLine2 = "May need to use a smaller log format(raw is smallest), or log to a faster drive.";
const std::string kWriteFailedLine = "Log file could not be written. Halting.";

// The window with its commands and its error box replaced by recorders, so
// the window's own behaviour can be checked without a board run or a modal
// box. Whole runs use TMainForm itself.
class TTestForm : public TMainForm {
 public:
  TTestForm() : TMainForm(GetModuleHandleW(nullptr), platform::DefaultEnv()) {}

  int GoClicks = 0;
  int StopClicks = 0;
  std::vector<std::string> Errors;
  std::function<void()> OnGo;
  std::function<void()> OnStop;
  // Runs the real Go and Stop commands after recording.
  bool RealCommands = false;

 protected:
  void GoButtonClick() override {
    ++GoClicks;
    if (OnGo) OnGo();
    if (RealCommands) TMainForm::GoButtonClick();
  }
  void StopButtonClick() override {
    ++StopClicks;
    if (OnStop) OnStop();
    if (RealCommands) TMainForm::StopButtonClick();
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
};

std::string Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void SetText(HWND window, const std::string& text) { SetWindowTextW(window, Widen(text).c_str()); }

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

// The run log's lines (an empty log has none).
std::vector<std::string> Lines(const TMainForm& form) {
  const std::string text = Text(form.LogMemo);
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(text.substr(from));
  return lines;
}

HWND Item(const TMainForm& form, int id) { return GetDlgItem(form.Hwnd(), id); }

// A key as the operator presses it on `target`: through the message loop's
// dispatch, where the dialog manager sees it.
void PressKey(TMainForm& form, HWND target, WPARAM key) {
  MSG down{target, WM_KEYDOWN, key, 1, 0, {}};
  form.Dispatch(down);
  MSG up{target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {}};
  form.Dispatch(up);
  form.ProcessMessages();
}

// Handles the window's messages until `done`; false on the hang guard.
bool Until(TMainForm& form, const std::function<bool()>& done) {
  return testing_support::PollUntil(done, testing_support::kHangDeadline, [&form] { form.ProcessMessages(); });
}

// A rectangle of `control` in the dialog's client area.
RECT Placed(const TMainForm& form, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, form.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }
};

// ------------------------------------------------------------ initial state

TEST_F(MainFormTest, InitialControlsMatchTheLayout) {
  TTestForm form;
  EXPECT_EQ(Text(form.Hwnd()), "MainForm");
  EXPECT_NE(SendMessageW(form.Hwnd(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(form.Hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_FALSE(IsWindowVisible(form.Hwnd()));  // shown by start-up, after FormCreate

  EXPECT_EQ(Text(form.GroupBox1), "Device");
  EXPECT_EQ(GetWindowLongPtrW(form.DeviceCombo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  EXPECT_EQ(Text(form.RangeRadios), "Range");
  EXPECT_EQ(Text(form.LogFormatRadios), "Log Format");
  std::vector<std::string> ranges, formats;
  for (int k = 0; k < IDC_RANGEITEMS; ++k) ranges.push_back(Text(Item(form, IDC_RANGEITEM0 + k)));
  for (int k = 0; k < IDC_LOGFORMATITEMS; ++k) formats.push_back(Text(Item(form, IDC_LOGFORMATITEM0 + k)));
  EXPECT_EQ(ranges, (std::vector<std::string>{"\xC2\xB1" "12V", "\xC2\xB1" "5V", "\xC2\xB1" "2.5V", "\xC2\xB1" "1.25V",
                                              "\xC2\xB1.625V", "\xC2\xB1.3125V", "\xC2\xB1" "10V"}));
  EXPECT_EQ(formats, (std::vector<std::string>{"None", "Raw", "Single Sample", "All Channels", "Clear All"}));
  EXPECT_EQ(form.RangeIndex(), 1);
  EXPECT_EQ(form.LogFormatIndex(), 3);

  EXPECT_EQ(Text(form.DifferentialCheck), "Differential");
  EXPECT_FALSE(form.Differential());
  EXPECT_EQ(Text(form.Label3), "Channels");
  EXPECT_EQ(Text(form.Label1), "Speed (decimal Hz)");
  for (HWND label : {form.Label3, form.Label1, form.DepthLabel}) {
    EXPECT_EQ(GetWindowLongPtrW(label, GWL_STYLE) & (SS_TYPEMASK | SS_CENTERIMAGE), SS_CENTER | SS_CENTERIMAGE);
  }
  EXPECT_EQ(form.ChannelText(), "8");
  EXPECT_EQ(form.RateText(), "100000");
  EXPECT_EQ(Text(form.DepthLabel), "");

  EXPECT_EQ(Text(form.GoButton), "&Go");
  EXPECT_EQ(Text(form.StopButton), "&Stop");
  // Go is the default button (Enter), Stop the cancel button (Escape).
  EXPECT_EQ(LOWORD(SendMessageW(form.Hwnd(), DM_GETDEFID, 0, 0)), GetDlgCtrlID(form.GoButton));
  EXPECT_EQ(GetDlgCtrlID(form.StopButton), IDCANCEL);
  EXPECT_TRUE(Enabled(form.GoButton));
  EXPECT_FALSE(Enabled(form.StopButton));
  for (HWND w : {form.DeviceCombo, form.RangeRadios, form.DifferentialCheck, form.ChEdit, form.HzEdit,
                 form.LogFormatRadios}) {
    EXPECT_TRUE(Enabled(w)) << GetDlgCtrlID(w);
  }

  EXPECT_EQ(Text(form.LogMemo), "");
  const auto memoStyle = GetWindowLongPtrW(form.LogMemo, GWL_STYLE);
  EXPECT_TRUE(memoStyle & ES_MULTILINE);
  EXPECT_TRUE(memoStyle & WS_VSCROLL);
  EXPECT_FALSE(memoStyle & ES_READONLY);
  EXPECT_FALSE(memoStyle & (ES_AUTOHSCROLL | WS_HSCROLL));  // lines wrap at its width
}

TEST_F(MainFormTest, LayoutGeometryAt96Dpi) {
  TTestForm form;
  RECT client{};
  GetClientRect(form.Hwnd(), &client);
  ASSERT_EQ(client.right, 446);
  ASSERT_EQ(client.bottom, 532);
  const struct {
    int id;
    RECT placed;  // left, top, right, bottom in the client area
  } expected[] = {
      {IDC_LOGMEMO, {0, 0, 152, 532}},
      {IDC_GROUPBOX1, {152, 0, 446, 38}},
      {IDC_RANGERADIOS, {152, 38, 446, 150}},
      {IDC_DIFFERENTIALCHECK, {152, 150, 446, 166}},
      {IDC_LABEL3, {152, 166, 446, 183}},
      {IDC_CHEDIT, {160, 185, 438, 206}},
      {IDC_LABEL1, {152, 206, 446, 223}},
      {IDC_HZEDIT, {160, 222, 438, 243}},
      {IDC_LOGFORMATRADIOS, {152, 246, 446, 334}},
      {IDC_GOBUTTON, {158, 340, 278, 364}},
      {IDC_STOPBUTTON, {318, 340, 438, 364}},
      {IDC_DEPTHLABEL, {152, 385, 446, 402}},
  };
  for (const auto& e : expected) {
    const RECT r = Placed(form, Item(form, e.id));
    EXPECT_TRUE(EqualRect(&r, &e.placed)) << "control " << e.id << ": " << r.left << "," << r.top << " "
                                          << r.right << "," << r.bottom;
  }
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

  // A larger window widens and lengthens the run log only.
  RECT frame{0, 0, 646, 600};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(form.Hwnd(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(form.Hwnd(), GWL_EXSTYLE)));
  SetWindowPos(form.Hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  const RECT memo = Placed(form, form.LogMemo);
  const RECT wideMemo{0, 0, 352, 600};
  EXPECT_TRUE(EqualRect(&memo, &wideMemo));
  const RECT depth = Placed(form, form.DepthLabel);
  const RECT movedDepth{352, 385, 646, 402};
  EXPECT_TRUE(EqualRect(&depth, &movedDepth));
}

TEST_F(MainFormTest, TabOrder) {
  TTestForm form;
  ShowWindow(form.Hwnd(), SW_SHOW);
  SetFocus(form.DeviceCombo);
  // A radio group is one stop.
  const auto stop = [&form](HWND w) -> HWND {
    const int id = GetDlgCtrlID(w);
    if (id >= IDC_RANGEITEM0 && id < IDC_RANGEITEM0 + IDC_RANGEITEMS) return form.RangeRadios;
    if (id >= IDC_LOGFORMATITEM0 && id < IDC_LOGFORMATITEM0 + IDC_LOGFORMATITEMS) return form.LogFormatRadios;
    return w;
  };
  const auto visit = [&](int steps) {
    std::vector<int> visited{GetDlgCtrlID(stop(GetFocus()))};
    for (int i = 0; i < steps; ++i) {
      PressKey(form, GetFocus(), VK_TAB);
      visited.push_back(GetDlgCtrlID(stop(GetFocus())));
    }
    return visited;
  };
  // Stop is disabled, so it is passed over; and round again.
  EXPECT_EQ(visit(8), (std::vector<int>{IDC_DEVICECOMBO, IDC_RANGERADIOS, IDC_DIFFERENTIALCHECK, IDC_CHEDIT,
                                        IDC_HZEDIT, IDC_LOGFORMATRADIOS, IDC_GOBUTTON, IDC_LOGMEMO, IDC_DEVICECOMBO}));
  // While a run goes only the channel count, the log format, Stop and the
  // run log take the focus.
  form.EnableSettings(false);
  form.EnableStop(true);
  SetFocus(form.ChEdit);
  EXPECT_EQ(visit(4), (std::vector<int>{IDC_CHEDIT, IDC_LOGFORMATRADIOS, IDC_STOPBUTTON, IDC_LOGMEMO, IDC_CHEDIT}));
}

// The shared window logic's rules (src/ui/common) are tested once, in
// tests/ui/common, with their tables of cases; here one case each shows the
// window is wired to them.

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

// ---------------------------------------------------------- Differential rule

TEST_F(MainFormTest, ChannelCountFollowsTheDifferentialBox) {
  TTestForm form;
  ASSERT_FALSE(form.Differential());
  ASSERT_EQ(form.ChannelText(), "8");
  Click(form.DifferentialCheck);
  ASSERT_TRUE(form.Differential());
  EXPECT_EQ(form.ChannelText(), "4");
  EXPECT_TRUE(form.Errors.empty());
}

// ------------------------------------------------------------- notifications

TEST_F(MainFormTest, NotificationsFromAWorkerThreadArriveInOrder) {
  TTestForm form;
  constexpr int kLines = 500;
  std::thread worker([handle = form.Handle()] {
    ASSERT_TRUE(logging::PostLogText(handle, ""));  // an empty line is a line
    for (int i = 0; i < kLines; ++i) {
      logging::PostLogText(handle, "line " + std::to_string(i));
      logging::PostQueueDepth(handle, static_cast<std::size_t>(i % 7));
    }
    logging::PostQueueDepth(handle, 3);
  });
  worker.join();
  form.ProcessMessages();
  const std::vector<std::string> lines = Lines(form);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines + 1));
  EXPECT_EQ(lines[0], "");
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i) + 1], "line " + std::to_string(i));
  EXPECT_EQ(Text(form.DepthLabel), "Backed Up 3");
}

// The backlog rule: the label shows the count, 256 halts the run, and Stop
// runs nested inside the depth handler and handles notifications itself;
// the backlog reported meanwhile starts no second Stop.
TEST_F(MainFormTest, HaltRunsStopNestedAndStartsOnlyOne) {
  TTestForm form;
  form.EnableStop(true);
  std::string labelSeenInsideStop;
  form.OnStop = [&] {
    form.EnableStop(false);
    logging::PostQueueDepth(form.Handle(), 300);
    logging::PostLogText(form.Handle(), "drained");
    form.ProcessMessages();
    labelSeenInsideStop = Text(form.DepthLabel);
  };
  ASSERT_TRUE(logging::PostQueueDepth(form.Handle(), 256));
  form.ProcessMessages();
  EXPECT_EQ(form.StopClicks, 1);
  EXPECT_EQ(labelSeenInsideStop, "Backed Up 300");
  EXPECT_EQ(Lines(form), (std::vector<std::string>{kHaltLine1, kHaltLine2, "drained"}));
}

TEST_F(MainFormTest, AFailedWriteHaltsTheRun) {
  TTestForm form;
  form.EnableStop(true);
  ASSERT_TRUE(logging::PostWriteFailed(form.Handle()));
  form.ProcessMessages();
  EXPECT_EQ(form.StopClicks, 1);
  EXPECT_EQ(Lines(form), std::vector<std::string>{kWriteFailedLine});
}

// The run log is editable: a line starts on a line of its own also after
// text the operator typed there.
TEST_F(MainFormTest, RunLogLinesStartOnALineOfTheirOwnAfterTypedText) {
  TTestForm form;
  SetText(form.LogMemo, "typed");
  form.AppendLog("first");
  form.AppendLog("second");
  EXPECT_EQ(Lines(form), (std::vector<std::string>{"typed", "first", "second"}));
}

// The handle refuses posts once the window is gone; texts still queued are
// freed with the window.
TEST_F(MainFormTest, WindowGoneRefusesPosts) {
  platform::WindowHandle handle = platform::kNoWindow;
  {
    TTestForm form;
    handle = form.Handle();
    ASSERT_TRUE(logging::PostLogText(handle, "never shown"));
    ASSERT_TRUE(logging::PostQueueDepth(handle, 5));
  }
  EXPECT_FALSE(logging::PostLogText(handle, "too late"));
  EXPECT_FALSE(logging::PostQueueDepth(handle, 1));
  MSG left;
  EXPECT_FALSE(PeekMessageW(&left, nullptr, logging::WM_LOGTEXT, logging::WM_LOGTEXT, PM_REMOVE));
}

// ------------------------------------------------------------------ keyboard

TEST_F(MainFormTest, EnterPressesGoAndEscapePressesStopWhenEnabled) {
  const struct {
    const char* name;
    WPARAM key;
    bool running;
    bool inRunLog;
    int goClicks, stopClicks;
  } cases[] = {{"EnterIdle", VK_RETURN, false, false, 1, 0},     {"EnterRunning", VK_RETURN, true, false, 0, 0},
               {"EscapeIdle", VK_ESCAPE, false, false, 0, 0},    {"EscapeRunning", VK_ESCAPE, true, false, 0, 1},
               {"EnterInTheRunLog", VK_RETURN, false, true, 0, 0}, {"EscapeInTheRunLog", VK_ESCAPE, true, true, 0, 1}};
  for (const auto& c : cases) {
    TTestForm form;
    ShowWindow(form.Hwnd(), SW_SHOW);
    form.EnableSettings(!c.running);
    form.EnableStop(c.running);
    const HWND target = c.inRunLog ? form.LogMemo : form.ChEdit;
    SetFocus(target);
    PressKey(form, target, c.key);
    EXPECT_EQ(form.GoClicks, c.goClicks) << c.name;
    EXPECT_EQ(form.StopClicks, c.stopClicks) << c.name;
    EXPECT_TRUE(form.IsOpen()) << c.name;
  }
}

// ------------------------------------------------------------------ error box

TEST_F(MainFormTest, AnEscapingExceptionIsShownAndTheWindowCarriesOn) {
  TTestForm form;
  form.OnGo = [] { throw control::SettingsError("'abc' is not a valid integer value"); };
  Click(form.GoButton);
  EXPECT_EQ(form.Errors, std::vector<std::string>{"'abc' is not a valid integer value."});
  form.OnGo = nullptr;
  Click(form.GoButton);
  EXPECT_EQ(form.GoClicks, 2);
  EXPECT_EQ(form.Errors.size(), 1u);
}

// The box's title: the running program's file name, from the system's path
// with its "\" folders.
TEST(ErrorBox, TitleIsTheProgramsFileName) { EXPECT_EQ(ApplicationTitle(), UI_TESTS_FILE_BASE_NAME); }

// ------------------------------------------------------------------ closing

TEST_F(MainFormTest, ClosingAnIdleWindowDestroysItAndRefusesPosts) {
  TTestForm form;
  const platform::WindowHandle handle = form.Handle();
  SendMessageW(form.Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.IsOpen());
  EXPECT_EQ(form.StopClicks, 0);  // closing is not Stop's cancel command
  EXPECT_FALSE(logging::PostQueueDepth(handle, 1));
}

// ------------------------------------------------------------------ whole runs
//
// The real Go and Stop commands on the simulated board, with the log files
// a run leaves.

class MainFormRun : public MainFormTest {
 protected:
  static void Select(const TMainForm& form, int firstItem, int index) { Click(Item(form, firstItem + index)); }

  fs::path OnlyLogFile(const std::string& suffix, std::uint8_t format) const {
    const std::vector<fs::path> files{fs::directory_iterator(scratch_.Path()), fs::directory_iterator()};
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) return {};
    const std::string name = files.front().filename().string();
    EXPECT_GT(name.size(), 16u);
    if (name.size() <= 16) return {};
    EXPECT_EQ(name.substr(16), suffix + std::string(format::ExtensionText(format)));
    return files.front();
  }

  // A Raw file holds every word the board delivered, in scan order.
  static void ExpectCompleteRawFile(const fs::path& file, unsigned channels) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), sim::WordsDelivered() * 4);
    ASSERT_GT(bytes.size(), 0u);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, bytes.data() + i, 4);
      ASSERT_EQ(word >> 31, 0u) << "word " << i / 4;
      ASSERT_EQ((word >> 20) & 7, (i / 4) % channels) << "word " << i / 4;
    }
  }

  testing_support::ScratchDirectory scratch_;
};

TEST_F(MainFormRun, GoThenStopWritesTheLogFile) {
  TMainForm form(GetModuleHandleW(nullptr), platform::DefaultEnv());
  Select(form, IDC_LOGFORMATITEM0, format::lfRaw);
  Click(form.GoButton);
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  for (HWND w : {form.DeviceCombo, form.RangeRadios, form.DifferentialCheck, form.HzEdit, form.GoButton}) {
    EXPECT_FALSE(Enabled(w)) << GetDlgCtrlID(w);
  }
  EXPECT_TRUE(Enabled(form.StopButton));
  EXPECT_TRUE(Enabled(form.ChEdit));
  EXPECT_TRUE(Enabled(form.LogFormatRadios));
  ASSERT_TRUE(Until(form, [] { return sim::WordsDelivered() >= 4 * 7680; }));
  Click(form.StopButton);
  EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
  EXPECT_TRUE(Enabled(form.GoButton));
  EXPECT_FALSE(Enabled(form.StopButton));
  EXPECT_FALSE(sim::DmaStarted(0));
  form.ProcessMessages();
  EXPECT_EQ(Text(form.DepthLabel), "");
  const std::string log = Text(form.LogMemo);
  EXPECT_NE(log.find("DMADataSize = 7800"), std::string::npos) << log;
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
}

TEST_F(MainFormRun, BacklogOf256HaltsTheRun) {
  sim::SetPaced(false);  // an unpaced board outruns the writer at once
  TMainForm form(GetModuleHandleW(nullptr), platform::DefaultEnv());
  Select(form, IDC_LOGFORMATITEM0, format::lfClearAll);
  Click(form.GoButton);
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until(form, [&] { return form.Commands().State() == control::RunState::Idle; }));
  const std::vector<std::string> lines = Lines(form);
  const auto halt = std::find(lines.begin(), lines.end(), kHaltLine1);
  ASSERT_NE(halt, lines.end());
  ASSERT_NE(halt + 1, lines.end());
  EXPECT_EQ(halt[1], kHaltLine2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kHaltLine1), 1);
  EXPECT_TRUE(Enabled(form.GoButton));
  EXPECT_FALSE(Enabled(form.StopButton));
  EXPECT_FALSE(sim::DmaStarted(0));
}

// Closing, or the session ending, during a run stops it as Stop does: the
// file is complete.
TEST_F(MainFormRun, ClosingOrEndingTheSessionDuringARunLeavesACompleteFile) {
  for (const UINT how : {UINT{WM_CLOSE}, UINT{WM_QUERYENDSESSION}}) {
    SCOPED_TRACE(how == WM_CLOSE ? "WM_CLOSE" : "WM_QUERYENDSESSION");
    sim::Reset();
    testing_support::ScratchDirectory::RemoveFiles();
    TMainForm form(GetModuleHandleW(nullptr), platform::DefaultEnv());
    Select(form, IDC_LOGFORMATITEM0, format::lfRaw);
    Click(form.DifferentialCheck);  // 8 channels become 4
    Click(form.GoButton);
    ASSERT_EQ(form.Commands().State(), control::RunState::Running);
    ASSERT_TRUE(Until(form, [] { return sim::WordsDelivered() >= 2 * 7680; }));
    if (how == WM_CLOSE) {
      SendMessageW(form.Hwnd(), WM_CLOSE, 0, 0);
      EXPECT_FALSE(form.IsOpen());
    } else {
      EXPECT_EQ(SendMessageW(form.Hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
      SendMessageW(form.Hwnd(), WM_ENDSESSION, TRUE, 0);
      EXPECT_FALSE(form.IsOpen());
    }
    EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
    EXPECT_FALSE(sim::DmaStarted(0));
    ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1D", format::lfRaw), 4);
  }
}

// A close that arrives while Stop waits for its run lets that Stop finish,
// then closes the window.
TEST_F(MainFormRun, ACloseDuringAStopLetsItFinishThenCloses) {
  TTestForm form;
  form.RealCommands = true;
  Select(form, IDC_LOGFORMATITEM0, format::lfRaw);
  form.OnStop = [&form] { PostMessageW(form.Hwnd(), WM_CLOSE, 0, 0); };
  Click(form.GoButton);
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until(form, [] { return sim::WordsDelivered() >= 2 * 7680; }));
  Click(form.StopButton);
  EXPECT_EQ(form.StopClicks, 1);
  ASSERT_TRUE(Until(form, [&] { return !form.IsOpen(); }));
  EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
}

// One pass of the program's message loop with the operator's keys
// (`input`) given as the system gives input: only once no posted message
// waits. (So it is under Wine: a key sent with SendInput comes after every
// message posted before it. SendInput itself is not used, as the desktop's
// foreground is shared with the tests running beside this one.) Each posted
// message costs the window a millisecond, as a redraw can on a real
// display; a window that took a posted message for every notification then
// never saw its queue empty, and the key never came. At most a batch, so
// that a flood cannot hold the caller's deadline off.
void PumpAsTheSystemDoes(TMainForm& form, std::deque<MSG>& input) {
  MSG msg;
  for (int i = 0; i < 1000; ++i) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
      form.Dispatch(msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (!input.empty()) {
      form.Dispatch(input.front());
      input.pop_front();
    } else if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      form.Dispatch(msg);  // paint and the like
    } else {
      return;
    }
  }
}

// At the highest rate the board can be set to the writer reports its queue
// hundreds of thousands of times a second. The operator's Escape, given as
// input is, is still taken: the run stops (by it, or by the backlog halt
// should the disk have fallen behind first), and the window is left idle
// with a complete file.
TEST_F(MainFormRun, EscapeStopsARunAtTheHighestRate) {
  TMainForm form(GetModuleHandleW(nullptr), platform::DefaultEnv());
  ShowWindow(form.Hwnd(), SW_SHOW);
  Select(form, IDC_LOGFORMATITEM0, format::lfRaw);
  SetText(form.HzEdit, "3e15");
  Click(form.GoButton);
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  std::deque<MSG> input;
  const auto pump = [&] { PumpAsTheSystemDoes(form, input); };
  ASSERT_TRUE(testing_support::PollUntil([] { return sim::WordsDelivered() >= 64 * 7680; },
                                         testing_support::kHangDeadline, pump));
  SetFocus(form.ChEdit);
  input.push_back(MSG{form.ChEdit, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}});
  input.push_back(MSG{form.ChEdit, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001), 0, {}});
  ASSERT_TRUE(testing_support::PollUntil(
      [&] { return input.empty() && form.Commands().State() == control::RunState::Idle; },
      testing_support::kHangDeadline, pump));
  EXPECT_FALSE(sim::DmaStarted(0));
  // The run's last notifications come in by the window's own loop.
  ASSERT_TRUE(testing_support::PollUntil(
      [&] { return Text(form.LogMemo).find("Worker thread exiting") != std::string::npos; },
      testing_support::kHangDeadline, pump));
  EXPECT_EQ(Text(form.DepthLabel), "");
  EXPECT_TRUE(Enabled(form.GoButton));
  ExpectCompleteRawFile(OnlyLogFile("3E15 Hz @ 1", format::lfRaw), 8);
}

// The settings' checks are the commands' (tests/control/RunCommandsTest.cpp).
TEST_F(MainFormRun, RefusedSettingShowsTheErrorBoxAndSendsNothing) {
  TTestForm form;
  form.RealCommands = true;
  sim::ClearCallRecord();
  SetText(form.ChEdit, "9");
  Click(form.GoButton);
  EXPECT_EQ(form.Errors, std::vector<std::string>{"Can't acquire 9 channels."});
  EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
  EXPECT_TRUE(Enabled(form.GoButton));
  EXPECT_TRUE(Enabled(form.DeviceCombo));
  EXPECT_FALSE(Enabled(form.StopButton));
  EXPECT_TRUE(sim::CallRecord().empty());
}

}  // namespace
