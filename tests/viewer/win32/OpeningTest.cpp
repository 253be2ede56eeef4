// Opening files in the Windows window: each form, a refused file, a
// damaged one, a file still growing (also while the logger's own writer
// holds it open), one written over in place, one dropped on the window.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Env.h"
#include "support/FileTimesEnv.h"
#include "viewer/win32/ViewerMenu.h"
#include "ViewerWindowFixture.h"

namespace viewer_win32_test {
namespace {

using namespace recording_test;
using platform::win32::Narrow;
using platform::win32::Widen;

std::string TitleOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class OpeningForm : public ViewerWindowTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(OpeningForm, ShowsTheFileAndTellsItsFormSamplesAndRate) {
  ASSERT_TRUE(OpenLog(GetParam(), ScanWords(500, 0)));
  const std::string status = StatusText(window);
  EXPECT_TRUE(Contains(status, std::string(format::FormName(GetParam())) + "   500 samples")) << status;
  EXPECT_TRUE(Contains(status, "1000 Hz")) << status;
  EXPECT_EQ(window.Plot().First(), 0u);
  EXPECT_EQ(window.Plot().Last(), 500u);
  EXPECT_EQ(TitleOf(window.Hwnd()), LogName(GetParam()) + " - logview");
  EXPECT_EQ(window.Plot().Frame().Message, "");
}

INSTANTIATE_TEST_SUITE_P(Forms, OpeningForm, ::testing::ValuesIn(kAllForms), FormTestName);

TEST_F(ViewerWindowTest, SaysWhyAFileIsRefusedInTheStatusAndThePlot) {
  WriteFile("run Raw.bin", LogBytes(format::lfClearAll, ScanWords(10)));
  EXPECT_FALSE(window.OpenFile(PathOf("run Raw.bin")));
  const std::string status = StatusText(window);
  EXPECT_TRUE(Contains(status, "run Raw.bin cannot be shown")) << status;
  EXPECT_TRUE(Contains(status, "holds the header of a Clear All log")) << status;
  EXPECT_EQ(window.Plot().Frame().Message, status);
  EXPECT_EQ(TitleOf(window.Hwnd()), "logview");
  // A file that is not there either; the window goes on to open the next.
  EXPECT_FALSE(window.OpenFile(PathOf("nothing here.csv")));
  EXPECT_TRUE(Contains(StatusText(window), "nothing here.csv cannot be shown")) << StatusText(window);
  EXPECT_TRUE(OpenLog(format::lfRaw, ScanWords(100)));
  EXPECT_EQ(window.Plot().Frame().Message, "");
}

TEST_F(ViewerWindowTest, ShowsADamagedFileUpToItsDamageAndSaysWhere) {
  std::string bytes = LogBytes(format::lfSingleSample, ScanWords(10, 0));
  bytes.insert(bytes.size() - 5, "x");
  WriteFile(LogName(format::lfSingleSample), bytes);
  ASSERT_TRUE(window.OpenFile(PathOf(LogName(format::lfSingleSample))));
  EXPECT_TRUE(Contains(StatusText(window), "9 samples")) << StatusText(window);
  EXPECT_TRUE(Contains(StatusText(window), "Line 11 is not")) << StatusText(window);
  EXPECT_EQ(window.Plot().Last(), 9u);
}

TEST_F(ViewerWindowTest, FollowsAGrowingFileWithTheNewestSamplesInView) {
  const std::string all = LogBytes(format::lfRaw, ScanWords(4000, 0));
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, all.substr(0, 4 * 1000));
  ASSERT_TRUE(window.OpenFile(PathOf(name)));
  window.Plot().SetSpan(900, 1000);
  WriteFile(name, all.substr(4000, 6), std::ios::app);  // a word and a half
  window.Poll();
  EXPECT_EQ(window.Plot().First(), 901u);
  EXPECT_EQ(window.Plot().Last(), 1001u);
  WriteFile(name, all.substr(4006), std::ios::app);
  window.Poll();
  EXPECT_EQ(window.Plot().First(), 3900u);
  EXPECT_EQ(window.Plot().Last(), 4000u);
  EXPECT_TRUE(Contains(StatusText(window), "4000 samples")) << StatusText(window);
}

// The logger's writer on Windows opens its file for writing, sharing only
// reading: the viewer opens it beside the writer and follows what it adds.
TEST_F(ViewerWindowTest, FollowsAFileTheLoggersWriterHoldsOpen) {
  const std::string all = LogBytes(format::lfRaw, ScanWords(2000, 0));
  const auto bytes = [&](std::size_t from, std::size_t count) {
    return std::span(reinterpret_cast<const std::uint8_t*>(all.data()) + from, count);
  };
  const auto writer = platform::DefaultEnv().CreateNew(LogName(format::lfRaw));
  writer->Append(bytes(0, 4 * 500));
  ASSERT_TRUE(window.OpenFile(PathOf(LogName(format::lfRaw)))) << StatusText(window);
  writer->Append(bytes(4 * 500, all.size() - 4 * 500));
  window.Poll();
  EXPECT_EQ(window.Plot().Last(), 2000u);
  EXPECT_TRUE(Contains(StatusText(window), "2000 samples")) << StatusText(window);
}

// A file written over in place at its own size (a million words: many
// blocks to a column, drawn from the index alone), the markers placed over
// the stretch written: the second poll to find its time moved reads it
// again and says so, and the plot and the markers' figures are then those
// of a window that opens the file as it is now (the fixture's).
TEST_F(ViewerWindowTest, AFileWrittenOverInPlaceIsReadAgainAndTold) {
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, LogBytes(format::lfRaw, ScanWords(1000000, 0)));
  testing_support::FileTimesEnv env;
  viewer::win32::ViewerWindow timed{env, GetModuleHandleW(nullptr)};
  SetWindowPos(timed.Hwnd(), nullptr, 50, 50, 820, 520, SWP_NOZORDER | SWP_NOACTIVATE);
  // A click with Ctrl and one with Shift, at three and at seven tenths.
  const auto openWithMarkers = [&](viewer::win32::ViewerWindow& shown) {
    ASSERT_TRUE(shown.OpenFile(PathOf(name))) << StatusText(shown);
    const viewer::Box area = shown.Plot().TracesArea();
    const int y = area.Top + area.Height / 3;
    for (const auto& [tenths, held] : {std::pair<int, WPARAM>{3, MK_CONTROL}, std::pair<int, WPARAM>{7, MK_SHIFT}}) {
      const LPARAM at = MAKELPARAM(area.Left + area.Width * tenths / 10, y);
      SendMessageW(shown.PlotHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | held, at);
      SendMessageW(shown.PlotHwnd(), WM_LBUTTONUP, held, at);
    }
    ASSERT_TRUE(shown.Plot().PlacedMarkers().Both());
  };
  openWithMarkers(timed);
  const std::string before = timed.MeasurementText();

  WriteOverInPlace(scratch.Path() / Widen(name), 4 * 250000, 4 * 500000);
  env.Touch();
  timed.Poll();
  EXPECT_FALSE(Contains(StatusText(timed), "overwritten")) << StatusText(timed);
  timed.Poll();
  EXPECT_TRUE(Contains(StatusText(timed), "The file was overwritten; reading it again from the start."))
      << StatusText(timed);
  openWithMarkers(window);
  EXPECT_NE(timed.MeasurementText(), before);
  EXPECT_EQ(timed.MeasurementText(), window.MeasurementText());
  EXPECT_EQ(timed.Plot().Frame().Pixels.Pixels(), window.Plot().Frame().Pixels.Pixels());
}

// What the shell hands a window a file is dropped on: a DROPFILES header
// and the paths, each ended by a null, the list by a second one. The
// window gives the memory back (DragFinish).
HGLOBAL DroppedPaths(const std::wstring& path) {
  const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), path.c_str(), path.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

TEST_F(ViewerWindowTest, OpensAFileDroppedOnIt) {
  const std::string name = "dropped ü " + LogName(format::lfAllChannels);
  WriteFile(Widen(name), LogBytes(format::lfAllChannels, ScanWords(300, 0)));
  SendMessageW(window.Hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedPaths(Widen(PathOf(name)))), 0);
  EXPECT_EQ(TitleOf(window.Hwnd()), name + " - logview");
  EXPECT_TRUE(Contains(StatusText(window), "All Channels   300 samples")) << StatusText(window);
}

TEST_F(ViewerWindowTest, FileExitClosesTheWindow) {
  ASSERT_TRUE(OpenLog(format::lfRaw, ScanWords(100)));
  SendMessageW(window.Hwnd(), WM_COMMAND, MAKEWPARAM(viewer::win32::CommandWord(viewer::CommandId::Quit), 0), 0);
  EXPECT_EQ(window.Hwnd(), nullptr);
}

}  // namespace
}  // namespace viewer_win32_test
