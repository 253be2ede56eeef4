#include "Win32WindowDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "logging/Notifications.h"
#include "platform/win32/WideText.h"
#include "support/PollUntil.h"
#include "ui/win32/MainFormResources.h"

namespace window_tests {

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

WPARAM VirtualKeyOf(Key key) {
  switch (key) {
    case Key::Enter:
    case Key::KeypadEnter: return VK_RETURN;
    case Key::Escape: return VK_ESCAPE;
    case Key::Tab: return VK_TAB;
  }
  return 0;
}

// The keypad's Enter is VK_RETURN with the extended-key flag.
LPARAM KeyDownFlags(Key key) { return key == Key::KeypadEnter ? LPARAM{1} | (LPARAM{1} << 24) : LPARAM{1}; }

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

// The first item and the count of a radio group's buttons.
std::pair<int, int> ItemsOf(ui::Control group) {
  if (group == ui::Control::RangeRadios) return {IDC_RANGEITEM0, IDC_RANGEITEMS};
  return {IDC_LOGFORMATITEM0, IDC_LOGFORMATITEMS};
}

class Win32Window : public WindowDriver {
 public:
  Win32Window(platform::Env& env, const logging::TDiskTimings& timings)
      : form_(std::make_unique<TTestForm>(env, timings)) {}

  Recorders& Recorded() override { return form_->Recorded; }
  control::RunWindow& Window() override { return *form_; }
  const control::RunCommands& Commands() const override { return form_->Commands(); }

  // Shown as start-up shows it, which activates it; not made the desktop's
  // foreground window, which the tests running beside this one share.
  void Show() override { ShowWindow(form_->Hwnd(), SW_SHOW); }
  bool IsOpen() const override { return form_ && form_->IsOpen(); }
  bool Close() override {
    SendMessageW(form_->Hwnd(), WM_CLOSE, 0, 0);
    return !form_->IsOpen();
  }
  void Delete() override { form_.reset(); }
  bool ClosingDestroys() const override { return true; }
  bool NotificationQueued() override {
    MSG left;
    return PeekMessageW(&left, nullptr, logging::WM_LOGTEXT, logging::WM_LOGTEXT, PM_REMOVE) != FALSE;
  }
  void QueueClose() override { PostMessageW(form_->Hwnd(), WM_CLOSE, 0, 0); }

  void Click(ui::Control control) override { SendMessageW(Hwnd(control), BM_CLICK, 0, 0); }
  void Select(ui::Control group, int index) override {
    SendMessageW(GetDlgItem(form_->Hwnd(), ItemsOf(group).first + index), BM_CLICK, 0, 0);
  }
  void SetText(ui::Control control, const std::string& text) override { window_tests::SetText(Hwnd(control), text); }
  void TypeIntoRunLog(const std::string& text) override { window_tests::SetText(form_->LogMemo, text); }
  // Through the message loop's dispatch, where the dialog manager sees it.
  void PressKey(ui::Control target, Key key) override {
    MSG down{Hwnd(target), WM_KEYDOWN, VirtualKeyOf(key), KeyDownFlags(key), 0, {}};
    form_->Dispatch(down);
    MSG up{Hwnd(target), WM_KEYUP, VirtualKeyOf(key), KeyDownFlags(key) | static_cast<LPARAM>(0xC0000000), 0, {}};
    form_->Dispatch(up);
    form_->ProcessMessages();
  }
  std::optional<ui::Control> Focused() const override {
    const HWND focus = GetFocus();
    const int id = GetDlgCtrlID(focus);
    // A radio group is one stop.
    for (const ui::Control group : {ui::Control::RangeRadios, ui::Control::LogFormatRadios}) {
      const auto [first, items] = ItemsOf(group);
      if (id >= first && id < first + items) return group;
    }
    for (int c = 0; c <= static_cast<int>(ui::Control::LogMemo); ++c) {
      if (focus != nullptr && focus == Hwnd(static_cast<ui::Control>(c))) return static_cast<ui::Control>(c);
    }
    return std::nullopt;
  }
  void Focus(ui::Control control) override { SetFocus(Hwnd(control)); }

  std::string Text(ui::Control control) const override { return window_tests::Text(Hwnd(control)); }
  std::vector<std::string> RunLogLines() const override {
    const std::string text = window_tests::Text(form_->LogMemo);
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
  std::vector<std::string> ItemTexts(ui::Control group) const override {
    std::vector<std::string> texts;
    const auto [first, items] = ItemsOf(group);
    for (int k = 0; k < items; ++k) texts.push_back(window_tests::Text(GetDlgItem(form_->Hwnd(), first + k)));
    return texts;
  }
  bool Enabled(ui::Control control) const override { return IsWindowEnabled(Hwnd(control)) != FALSE; }
  std::string Title() const override { return window_tests::Text(form_->Hwnd()); }
  bool HasIcon() const override { return SendMessageW(form_->Hwnd(), WM_GETICON, ICON_BIG, 0) != 0; }

  Rect ClientArea() const override {
    RECT client{};
    GetClientRect(form_->Hwnd(), &client);
    return Rect{client.left, client.top, client.right, client.bottom};
  }
  Rect Placed(ui::Control control) const override {
    const RECT r = window_tests::Placed(*form_, Hwnd(control));
    return Rect{r.left, r.top, r.right, r.bottom};
  }
  void ResizeClientArea(int width, int height) override {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(form_->Hwnd(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(form_->Hwnd(), GWL_EXSTYLE)));
    SetWindowPos(form_->Hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  // Pictures of the Windows window are taken by scripts/compare-windows-run.
  void SavePicture(const std::string&) override {}

  bool Until(const std::function<bool()>& done) override {
    return testing_support::PollUntil(done, testing_support::kHangDeadline, [this] { form_->ProcessMessages(); });
  }
  void QueueInput(ui::Control target, Key key) override {
    input_.push_back(MSG{Hwnd(target), WM_KEYDOWN, VirtualKeyOf(key), KeyDownFlags(key), 0, {}});
    input_.push_back(
        MSG{Hwnd(target), WM_KEYUP, VirtualKeyOf(key), KeyDownFlags(key) | static_cast<LPARAM>(0xC0000000), 0, {}});
  }
  bool InputWaiting() const override { return !input_.empty(); }
  bool UntilAsTheSystemRuns(const std::function<bool()>& done) override {
    return testing_support::PollUntil(done, testing_support::kHangDeadline,
                                      [this] { PumpAsTheSystemDoes(*form_, input_); });
  }

 private:
  HWND Hwnd(ui::Control control) const { return form_->ControlWindow(control); }

  std::unique_ptr<TTestForm> form_;
  std::deque<MSG> input_;
};

}  // namespace

TTestForm::TTestForm(platform::Env& env, const logging::TDiskTimings& timings)
    : TMainForm(GetModuleHandleW(nullptr), env, timings) {}

void TTestForm::AppendLog(const std::string& line) {
  TMainForm::AppendLog(line);
  if (Recorded.OnLogLine) Recorded.OnLogLine(line);
}

void TTestForm::GoButtonClick() {
  Recorded.Go([this] { TMainForm::GoButtonClick(); });
}

void TTestForm::StopButtonClick() {
  Recorded.Stop([this] { TMainForm::StopButtonClick(); });
}

void TTestForm::ShowError(const std::string& text) { Recorded.Errors.push_back(text); }

std::string Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void SetText(HWND window, const std::string& text) { SetWindowTextW(window, Widen(text).c_str()); }

RECT Placed(const TMainForm& form, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, form.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::unique_ptr<WindowDriver> MakeWin32Window() { return MakeWin32WindowOn(platform::DefaultEnv(), {}); }

std::unique_ptr<WindowDriver> MakeWin32WindowOn(platform::Env& env, const logging::TDiskTimings& timings) {
  return std::make_unique<Win32Window>(env, timings);
}

}  // namespace window_tests
