// The Windows logger and the viewer on one file at once, as an operator
// has them: logger.exe records on the simulated board in a process of its
// own, its file opened with the share modes its writer allows, while the
// viewer's window opens the same file, follows it as it grows and, after
// Stop, shows every sample the file holds, as a fresh look at it does.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Env.h"
#include "support/ChildProcess.h"
#include "platform/win32/WindowDpi.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "recording/Recording.h"
#include "viewer/win32/ComPtr.h"
#include "viewer/win32/PlotFont.h"
#include "viewer/win32/ViewerWindow.h"
#include "../win32/StatusBarText.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PollUntil;
using viewer_win32_test::StatusText;

struct Search {
  DWORD Pid = 0;
  HWND Found = nullptr;
};

// The logger's main window: the top-level window of its process with the
// form's caption.
BOOL CALLBACK TakeForm(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t caption[32] = {};
  ::GetWindowTextW(window, caption, 32);
  if (owner != search.Pid || std::wstring(caption) != L"MainForm") return TRUE;
  search.Found = window;
  return FALSE;
}

HWND FormOf(int pid) {
  Search search{static_cast<DWORD>(pid), nullptr};
  ::EnumWindows(TakeForm, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// A button of the form pressed, as a click on it reaches the form.
void Press(HWND form, int id) {
  ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(form, id)));
}

std::optional<fs::path> LogIn(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".csv") return entry.path();
  }
  return std::nullopt;
}

// What the window shows after its poll, once the worker is done with what
// the poll found: the timers' work, done here.
std::uint64_t SamplesShown(viewer::win32::ViewerWindow& window) {
  window.Poll();
  EXPECT_TRUE(PollUntil([&] { return !window.IndexingNow(); }, testing_support::kHangDeadline,
                        [&] { window.IndexingTick(); }))
      << "indexing did not end";
  window.IndexingTick();
  // The messages waiting handled, without waiting for more.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QUIT) window.Dispatch(msg);
  }
  return window.Plot().Last();
}

bool Says(const viewer::win32::ViewerWindow& window, std::uint64_t samples) {
  return StatusText(window).find("   " + std::to_string(samples) + " samples") != std::string::npos;
}

TEST(LoggerAndViewer, TheViewerFollowsTheLoggersFileAndShowsItWholeAfterStop) {
  testing_support::ScratchDirectory scratch;
  // Found beside this program, with the simulated board's library.
  testing_support::ChildProcess logger({"logger.exe"}, {}, {}, scratch.Path().string());
  HWND form = nullptr;
  ASSERT_TRUE(PollUntil([&] { return (form = FormOf(logger.Pid())) != nullptr; })) << "no logger window";

  // Go, with the window's first settings: All Channels at 100000 Hz.
  Press(form, IDOK);
  std::optional<fs::path> file;
  ASSERT_TRUE(PollUntil([&] { return (file = LogIn(scratch.Path())).has_value(); })) << "Go made no file";

  const viewer::win32::ComApartment com;
  viewer::win32::ViewerWindow window(platform::DefaultEnv(), ::GetModuleHandleW(nullptr));
  ASSERT_TRUE(PollUntil([&] { return window.OpenFile(file->string()) && SamplesShown(window) > 0; }))
      << StatusText(window);
  // The view follows the newest samples as the writer appends them, and
  // the status counts them: three times it has grown.
  std::uint64_t seen = SamplesShown(window);
  int grew = 0;
  // Each look is checked; the first that fails ends the wait.
  EXPECT_TRUE(PollUntil([&] {
    const std::uint64_t now = SamplesShown(window);
    EXPECT_GE(now, seen);
    grew += now > seen;
    seen = now;
    EXPECT_EQ(window.Plot().First(), 0u);
    EXPECT_TRUE(Says(window, now)) << StatusText(window);
    EXPECT_EQ(StatusText(window).find("reading stopped"), std::string::npos) << StatusText(window);
    return grew >= 3 || ::testing::Test::HasFailure();
  })) << "the view did not follow the growing file";
  ASSERT_FALSE(::testing::Test::HasFailure());

  // Stop drains every buffer into the file and closes it before Go is
  // offered again; the size then stays as it is.
  Press(form, IDCANCEL);
  ASSERT_TRUE(PollUntil([&] { return ::IsWindowEnabled(::GetDlgItem(form, IDOK)) != FALSE; }))
      << "the run did not end";
  const std::uintmax_t size = fs::file_size(*file);
  const std::uint64_t shown = SamplesShown(window);
  const recording::Recording whole(platform::DefaultEnv(), file->string());
  EXPECT_EQ(shown, whole.WordCount());
  EXPECT_GT(shown, 0u);
  EXPECT_TRUE(Says(window, whole.WordCount())) << StatusText(window);
  EXPECT_TRUE(whole.Damage().empty()) << whole.Damage();
  // Its picture is the one a fresh look at the whole file draws.
  const viewer::PlotFrame frame = window.Plot().Frame();
  const viewer::win32::PlotFont font(platform::win32::WindowDpi(window.PlotHwnd()));
  viewer::PlotControl fresh;
  fresh.SetBounds(window.Plot().Bounds());
  fresh.SetMeasure(font.Measure());
  fresh.SetRecording(&whole);
  ASSERT_GT(frame.Pixels.Width(), 100);
  ASSERT_EQ(frame.Layout.Lanes.size(), 8u);
  EXPECT_TRUE(frame.Pixels.Pixels() == fresh.Frame().Pixels.Pixels()) << "the picture differs";

  EXPECT_EQ(fs::file_size(*file), size) << "the file changed after the run had ended";

  ::PostMessageW(form, WM_CLOSE, 0, 0);
  const testing_support::ChildProcess::Outcome ended = logger.Wait(testing_support::kHangDeadline);
  EXPECT_FALSE(ended.HangGuard) << "the logger did not end after its window was closed";
}

}  // namespace
