#pragma once

// A viewer window of a known size in a scratch folder, for tests that drive
// it through its window messages, and a session beside it that reads the
// same file: the reference the window's plot is compared with.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowDpi.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/ViewerSession.h"
#include "viewer/win32/ComPtr.h"
#include "viewer/win32/PlotFont.h"
#include "viewer/win32/ViewerWindow.h"
#include "StatusBarText.h"

namespace viewer_win32_test {

class ViewerWindowTest : public ::testing::Test {
 protected:
  ViewerWindowTest() {
    // Off the pointer's way: the plot is hidden, so nothing is under it.
    SetWindowPos(window.Hwnd(), nullptr, 50, 50, 820, 520, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  std::string PathOf(const std::string& name) const {
    return platform::win32::Narrow((scratch.Path() / platform::win32::Widen(name)).wstring());
  }

  // Writes a log of `words` in `form` under the logger's name and opens it.
  bool OpenLog(std::uint8_t form, const std::vector<std::uint32_t>& words) {
    recording_test::WriteFile(recording_test::LogName(form), recording_test::LogBytes(form, words));
    const bool opened = window.OpenFile(PathOf(recording_test::LogName(form)));
    FinishIndexing();
    return opened;
  }

  // The timer's work until the worker has read the whole file.
  void FinishIndexing() {
    ASSERT_TRUE(testing_support::PollUntil([this] { return !window.IndexingNow(); }, testing_support::kHangDeadline,
                                           [this] { window.IndexingTick(); }))
        << "indexing did not end";
    window.IndexingTick();
  }

  // The reference: the same file in a session of its own, its plot at the
  // window's plot's bounds and measured in the same font.
  void OpenReference(const std::string& name) {
    ASSERT_TRUE(reference.Open(PathOf(name)));
    ASSERT_TRUE(testing_support::PollUntil([this] { return !reference.IndexingNow(); },
                                           testing_support::kHangDeadline, [this] { reference.IndexingTick(); }))
        << "indexing did not end";
    reference.IndexingTick();
    RECT client{};
    GetClientRect(window.PlotHwnd(), &client);
    reference.Plot().SetBounds(viewer::Box{0, 0, client.right, client.bottom});
    reference.Plot().SetMeasure(referenceFont.Measure());
  }

  // A point of the plot as the wheel gives it: on the screen.
  static LPARAM ScreenPoint(HWND plot, int x, int y) {
    POINT at{x, y};
    ClientToScreen(plot, &at);
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(at.x)), static_cast<WORD>(static_cast<short>(at.y)));
  }

  viewer::win32::ComApartment com;
  testing_support::ScratchDirectory scratch;
  viewer::win32::ViewerWindow window{platform::DefaultEnv(), GetModuleHandleW(nullptr)};
  viewer::win32::PlotFont referenceFont{platform::win32::WindowDpi(window.PlotHwnd())};
  viewer::ViewerSession reference{platform::DefaultEnv()};
};

}  // namespace viewer_win32_test
