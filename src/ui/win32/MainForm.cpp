#include "ui/win32/MainForm.h"

#include <stdexcept>
#include <utility>

#include "platform/win32/WideText.h"
#include "platform/win32/WindowDpi.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MainFormLayout.h"
#include "ui/win32/MainFormResources.h"

using platform::win32::Narrow;
using platform::win32::Widen;

namespace {

// Sent when the window moves to a display of another resolution (Windows
// 8.1 and later; the program still runs on 7).
constexpr UINT kDpiChanged = 0x02E0;
constexpr int kFontHeight = 11;  // pixels at 96 dpi
// The height of a closed drop-down list beyond its item height: its frame.
constexpr int kComboFrame = 6;
// The mailbox's wake-up, posted to the dialog; it carries nothing.
constexpr UINT kMailboxWakeUp = WM_APP + 1;
constexpr UINT_PTR kDrainTimer = 1;

// The controls' members and their resource identifiers.
constexpr std::pair<HWND TMainForm::*, int> kControls[] = {
    {&TMainForm::GroupBox1, IDC_GROUPBOX1},   {&TMainForm::RangeRadios, IDC_RANGERADIOS},
    {&TMainForm::LogMemo, IDC_LOGMEMO},       {&TMainForm::DeviceCombo, IDC_DEVICECOMBO},
    {&TMainForm::DifferentialCheck, IDC_DIFFERENTIALCHECK}, {&TMainForm::LogFormatRadios, IDC_LOGFORMATRADIOS},
    {&TMainForm::ChEdit, IDC_CHEDIT},         {&TMainForm::Label3, IDC_LABEL3},
    {&TMainForm::Label1, IDC_LABEL1},         {&TMainForm::HzEdit, IDC_HZEDIT},
    {&TMainForm::GoButton, IDC_GOBUTTON},     {&TMainForm::StopButton, IDC_STOPBUTTON},
    {&TMainForm::DepthLabel, IDC_DEPTHLABEL},
};

// A board list entry is in the system's 8-bit code page.
std::wstring FromSystemCodePage(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The position of the checked item of a radio group; -1 when none is.
std::int32_t CheckedItem(HWND dialog, int firstItem, int items) {
  for (int k = 0; k < items; ++k) {
    if (IsDlgButtonChecked(dialog, firstItem + k) == BST_CHECKED) return k;
  }
  return -1;
}

}  // namespace

TMainForm::TMainForm(HINSTANCE instance, platform::Env& env, const logging::TDiskTimings& timings)
    : LoggerWindow(env, timings), instance_(instance) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAINFORM), nullptr, &DialogProc,
                         reinterpret_cast<LPARAM>(this)) == nullptr) {
    throw std::runtime_error("The main window could not be made (error " + std::to_string(GetLastError()) + ")");
  }
  handle_ = platform::RegisterWindow(*this);
  try {
    FormCreate();
  } catch (...) {
    Destroy();
    throw;
  }
}

TMainForm::~TMainForm() {
  // The texts still in the mailbox are freed as the dialog goes (OnDestroy).
  EndRun();
  Destroy();
}

INT_PTR CALLBACK TMainForm::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
  auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (form == nullptr) return FALSE;
  if (msg == WM_INITDIALOG) form->OnInitDialog(hwnd);
  // Nothing may leave a dialog procedure into the system: an exception
  // ends the handler and is shown in the error box; the window carries on.
  INT_PTR result = FALSE;
  form->Guarded([&] { result = form->OnMessage(msg, wParam, lParam); });
  return result;
}

INT_PTR TMainForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;  // the focus goes to the first control of the tab order
    case kMailboxWakeUp:
      SetResult(0);
      SetDrainPeriod(mailbox_.WokenUp(*this));
      return TRUE;
    case WM_TIMER:
      if (wParam != kDrainTimer) return FALSE;
      SetDrainPeriod(mailbox_.DrainTick(*this));
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Handled here: the dialog manager would turn it into Stop's IDCANCEL.
      OnClose();
      return TRUE;
    case WM_QUERYENDSESSION:
      // The session may end once the run is stopped as closing stops it.
      SetResult(StopForClosing() ? TRUE : FALSE);
      return TRUE;
    case WM_ENDSESSION:
      // The process ends after this returns; a Stop waiting further up (its
      // run's end refused the query above) cannot finish first.
      if (wParam != FALSE && StopForClosing()) Destroy();
      SetResult(0);
      return TRUE;
    case WM_SIZE:
      ui::win32::PlaceControls(hwnd_, dpi_);
      return TRUE;
    case kDpiChanged: {
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      OnDpiChanged(HIWORD(wParam), suggested);
      return TRUE;
    }
    case WM_DESTROY:
      OnDestroy();
      return TRUE;
    default:
      return FALSE;
  }
}

void TMainForm::OnInitDialog(HWND hwnd) {
  hwnd_ = hwnd;
  for (const auto& [control, id] : kControls) this->*control = GetDlgItem(hwnd, id);

  // Initial values the resource script cannot state.
  CheckRadioButton(hwnd, IDC_RANGEITEM0, IDC_RANGEITEM0 + IDC_RANGEITEMS - 1, IDC_RANGEITEM0 + ui::kInitialRange);
  CheckRadioButton(hwnd, IDC_LOGFORMATITEM0, IDC_LOGFORMATITEM0 + IDC_LOGFORMATITEMS - 1,
                   IDC_LOGFORMATITEM0 + ui::kInitialLogFormat);
  // The run log grows without the edit control's default limit.
  SendMessageW(LogMemo, EM_SETLIMITTEXT, 0, 0);

  const auto icon = [this](int sizeMetric) {
    return IconHandle(static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON,
                                                    GetSystemMetrics(sizeMetric), GetSystemMetrics(sizeMetric), 0)));
  };
  bigIcon_ = icon(SM_CXICON);
  smallIcon_ = icon(SM_CXSMICON);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

  dpi_ = platform::win32::WindowDpi(hwnd);
  ApplyFont(dpi_);
  ui::win32::SizeToLayout(hwnd, dpi_);
  ui::win32::PlaceControls(hwnd, dpi_);
  SetDrainPeriod(ui::kDrainIdlePeriod);
}

void TMainForm::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  // Enter and Escape reach here through the dialog manager also while
  // their button is disabled.
  switch (id) {
    case IDC_GOBUTTON:
      if (IsWindowEnabled(GoButton)) GoButtonClick();
      break;
    case IDC_STOPBUTTON:
      if (IsWindowEnabled(StopButton)) StopButtonClick();
      break;
    case IDC_DIFFERENTIALCHECK: DifferentialCheckClick(); break;
    default: break;
  }
}

void TMainForm::OnClose() {
  if (StopForClosing()) Destroy();
}

void TMainForm::Destroy() {
  platform::UnregisterWindow(handle_);
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void TMainForm::OnDestroy() {
  // No post reaches the window from here on; what is still in the mailbox
  // has no window to be shown in, and its texts are freed now.
  platform::UnregisterWindow(handle_);
  mailbox_.Discard();
  SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
  hwnd_ = nullptr;
  for (const auto& [control, id] : kControls) this->*control = nullptr;
}

void TMainForm::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  ApplyFont(dpi_);
  // Resizing places the controls anew.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ui::win32::PlaceControls(hwnd_, dpi_);
}

void TMainForm::ApplyFont(int dpi) {
  FontHandle font(CreateFontW(-ui::win32::Scaled(kFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif"));
  if (!font) return;  // the dialog's own font stays
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  // The closed board list is as tall as a text field, whatever the font.
  SendMessageW(DeviceCombo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
               ui::win32::Scaled(ui::win32::kComboHeight, dpi) - kComboFrame);
  font_ = std::move(font);  // the previous font is deleted only now that no control uses it
}

void TMainForm::ClearBoards() { SendMessageW(DeviceCombo, CB_RESETCONTENT, 0, 0); }

void TMainForm::AddBoard(const std::string& entry) {
  SendMessageW(DeviceCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromSystemCodePage(entry).c_str()));
}

void TMainForm::SelectBoard(std::int32_t index) {
  SendMessageW(DeviceCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TMainForm::SetChannelText(const std::string& text) { SetWindowTextW(ChEdit, Widen(text).c_str()); }

void TMainForm::ShowError(const std::string& text) { ShowErrorBox(hwnd_, text); }

void TMainForm::SetResult(LRESULT result) { SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result); }

void TMainForm::ShowDepth(const std::string& text) { SetWindowTextW(DepthLabel, Widen(text).c_str()); }

bool TMainForm::StopEnabled() { return IsWindowEnabled(StopButton) != FALSE; }

bool TMainForm::PostWakeUp() {
  // Refused when the thread's queue is full: the mailbox keeps what waits
  // and tries again.
  return PostMessageW(hwnd_, kMailboxWakeUp, 0, 0) != FALSE;
}

void TMainForm::SetDrainPeriod(std::chrono::milliseconds period) {
  if (period == drainPeriod_ || hwnd_ == nullptr) return;
  // The same timer again: only its period changes. A timer's message is
  // made when the queue is otherwise empty, so it never crowds out input.
  SetTimer(hwnd_, kDrainTimer, static_cast<UINT>(period.count()), nullptr);
  drainPeriod_ = period;
}

void TMainForm::Close() {
  if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TMainForm::EnableSettings(bool on) {
  const HWND focus = GetFocus();
  for (const ui::Control control : ui::kSettingsControls) EnableWindow(ControlWindow(control), on);
  // The range group's box is only a frame: its buttons are disabled with it.
  for (int k = 0; k < IDC_RANGEITEMS; ++k) EnableWindow(GetDlgItem(hwnd_, IDC_RANGEITEM0 + k), on);
  KeepFocus(focus);
}

HWND TMainForm::ControlWindow(ui::Control control) const { return ui::ControlOf<HWND>(*this, control); }

void TMainForm::EnableStop(bool on) {
  const HWND focus = GetFocus();
  EnableWindow(StopButton, on);
  KeepFocus(focus);
}

void TMainForm::KeepFocus(HWND focusBefore) {
  // A control disabled while it had the focus would leave the keyboard
  // with nowhere to go: the focus moves on in the tab order.
  if (focusBefore != nullptr && IsChild(hwnd_, focusBefore) && !IsWindowEnabled(focusBefore)) {
    SendMessageW(hwnd_, WM_NEXTDLGCTL, 0, FALSE);
  }
}

void TMainForm::AppendLog(const std::string& line) {
  // The run log is editable: a line starts on a line of its own also after
  // text the operator typed there.
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(LogMemo));
  const std::wstring text = (runLog_.BreakBeforeNext(end > 0) ? L"\r\n" : L"") + Widen(line);
  SendMessageW(LogMemo, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(LogMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  // The caret follows the new line, which brings it into view.
  SendMessageW(LogMemo, EM_SCROLLCARET, 0, 0);
}

void TMainForm::Dispatch(MSG& msg) {
  // Escape in the run log would make the edit control close the dialog;
  // there, as everywhere in the window, it presses its button.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && msg.hwnd == LogMemo && LogMemo != nullptr) {
    const HWND button = ControlWindow(ui::ButtonPressedBy(ui::WindowKey::Escape));
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return;
  }
  // The dialog manager: Tab, the arrow keys in radio groups, Enter and
  // Escape for the default and cancel buttons, access keys.
  if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool TMainForm::PumpEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that ends on it
      return false;
    }
    Dispatch(msg);
  }
  return true;
}

std::int32_t TMainForm::DeviceIndex() { return static_cast<std::int32_t>(SendMessageW(DeviceCombo, CB_GETCURSEL, 0, 0)); }

std::string TMainForm::DeviceText() { return Narrow(WindowText(DeviceCombo)); }

std::int32_t TMainForm::RangeIndex() { return CheckedItem(hwnd_, IDC_RANGEITEM0, IDC_RANGEITEMS); }

bool TMainForm::Differential() { return IsDlgButtonChecked(hwnd_, IDC_DIFFERENTIALCHECK) == BST_CHECKED; }

std::string TMainForm::ChannelText() { return Narrow(WindowText(ChEdit)); }

std::string TMainForm::RateText() { return Narrow(WindowText(HzEdit)); }

std::int32_t TMainForm::LogFormatIndex() { return CheckedItem(hwnd_, IDC_LOGFORMATITEM0, IDC_LOGFORMATITEMS); }

int RunMainWindow(TMainForm& form) {
  ShowWindow(form.Hwnd(), SW_SHOWDEFAULT);
  UpdateWindow(form.Hwnd());
  MSG msg;
  while (form.IsOpen()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);  // WM_QUIT
    if (got == -1) return 1;
    form.Dispatch(msg);
  }
  return 0;
}
