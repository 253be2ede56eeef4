// The Windows logger and the viewer on one file at once, as an operator
// has them: logger.exe records on the simulated board in a process of its
// own, its file opened with the share modes its writer allows, while the
// viewer's window opens the same file, follows it as it grows and, after
// Stop, shows every sample the file holds, as a fresh look at it does.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/win32/WindowDpi.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/Recording.h"
#include "viewer/win32/ComPtr.h"
#include "viewer/win32/PlotFont.h"
#include "viewer/win32/ViewerWindow.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Asks `found` again every 50 ms until it says yes or `guard` has passed.
bool WaitUntil(const std::function<bool()>& found, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (!found()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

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
  while (window.IndexingNow()) {
    window.IndexingTick();
    std::this_thread::sleep_for(10ms);
  }
  window.IndexingTick();
  window.ProcessMessages();
  return window.Plot().Last();
}

bool Says(const viewer::win32::ViewerWindow& window, std::uint64_t samples) {
  return window.StatusText().find("   " + std::to_string(samples) + " samples") != std::string::npos;
}

TEST(LoggerAndViewer, TheViewerFollowsTheLoggersFileAndShowsItWholeAfterStop) {
  testing_support::ScratchDirectory scratch;
  // Found beside this program, with the simulated board's library.
  platform::ChildProcess logger({"logger.exe"}, {}, {}, scratch.Path().string());
  HWND form = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (form = FormOf(logger.Pid())) != nullptr; }, 60s)) << "no logger window";

  // Go, with the window's first settings: All Channels at 100000 Hz.
  Press(form, IDOK);
  std::optional<fs::path> file;
  ASSERT_TRUE(WaitUntil([&] { return (file = LogIn(scratch.Path())).has_value(); }, 30s)) << "Go made no file";

  const viewer::win32::ComApartment com;
  viewer::win32::ViewerWindow window(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(WaitUntil([&] { return window.OpenFile(file->string()) && SamplesShown(window) > 0; }, 30s))
      << window.StatusText();
  // The view follows the newest samples as the writer appends them, and
  // the status counts them.
  std::uint64_t seen = SamplesShown(window);
  int grew = 0;
  for (int i = 0; i < 100 && grew < 3; ++i) {
    std::this_thread::sleep_for(100ms);
    const std::uint64_t now = SamplesShown(window);
    ASSERT_GE(now, seen);
    grew += now > seen;
    seen = now;
    EXPECT_EQ(window.Plot().First(), 0u);
    EXPECT_TRUE(Says(window, now)) << window.StatusText();
    EXPECT_EQ(window.StatusText().find("reading stopped"), std::string::npos) << window.StatusText();
  }
  EXPECT_EQ(grew, 3) << "the view did not follow the growing file";

  // Stop drains every buffer into the file and closes it, then Go is
  // offered again; the size then stays as it is.
  Press(form, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(form, IDOK)) != FALSE; }, 60s))
      << "the run did not end";
  std::uintmax_t size = fs::file_size(*file);
  int steady = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::uintmax_t now = fs::file_size(*file);
        steady = now == size ? steady + 1 : 0;
        size = now;
        return steady >= 10;
      },
      60s));
  const std::uint64_t shown = SamplesShown(window);
  const viewer::Recording whole(file->string());
  EXPECT_EQ(shown, whole.WordCount());
  EXPECT_GT(shown, 0u);
  EXPECT_TRUE(Says(window, whole.WordCount())) << window.StatusText();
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

  ::PostMessageW(form, WM_CLOSE, 0, 0);
  const platform::ChildProcess::Outcome ended = logger.Wait(60s);
  EXPECT_FALSE(ended.HangGuard) << "the logger did not end after its window was closed";
}

}  // namespace
