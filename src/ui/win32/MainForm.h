#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/common/LoggerWindow.h"
#include "ui/win32/SystemHeaders.h"

// The program's one window on Windows: a dialog made from the resource
// IDD_MAINFORM (MainForm.rc), with the same controls, texts, initial values
// and handlers as the Qt window. It drains its mailbox on its wake-up
// message, from its drain timer and in ProcessMessages.
class TMainForm : public ui::LoggerWindow {
 public:
  // Makes the dialog (hidden) from the resources of `instance`, registers
  // its window handle and fills the board list (FormCreate). Throws
  // std::runtime_error when the system cannot make the dialog. Each run's
  // log file is created on `env`, which must outlive the window, and kept
  // durable at the pace of `timings` (shorter only in tests).
  TMainForm(HINSTANCE instance, platform::Env& env, const logging::TDiskTimings& timings = {});
  // Ends a run that is still going, then destroys the window if it is
  // still open (see Close()).
  virtual ~TMainForm();

  // The dialog; null once it has been destroyed.
  HWND Hwnd() const noexcept { return hwnd_; }
  bool IsOpen() const noexcept { return hwnd_ != nullptr; }

  // The controls, children of the dialog; valid while it is open. The
  // layout's panels have no border and no caption: they are only offsets of
  // the layout (MainFormLayout.cpp), not windows.
  HWND GroupBox1 = nullptr;
  HWND RangeRadios = nullptr;
  HWND LogMemo = nullptr;
  HWND DeviceCombo = nullptr;
  HWND DifferentialCheck = nullptr;
  HWND LogFormatRadios = nullptr;
  HWND ChEdit = nullptr;
  HWND Label3 = nullptr;
  HWND Label1 = nullptr;
  HWND HzEdit = nullptr;
  HWND GoButton = nullptr;
  HWND StopButton = nullptr;
  HWND DepthLabel = nullptr;

  // control::RunWindow (AppendLog also for ui::NotificationTarget,
  // Differential and ChannelText also for ui::ChannelFields)
  void EnableSettings(bool on) override;
  void EnableStop(bool on) override;
  void AppendLog(const std::string& line) override;
  void Close() override;
  std::int32_t DeviceIndex() override;
  std::string DeviceText() override;
  std::int32_t RangeIndex() override;
  bool Differential() override;
  std::string ChannelText() override;
  std::string RateText() override;
  std::int32_t LogFormatIndex() override;

  // The control of that name; null once the dialog is gone.
  HWND ControlWindow(ui::Control control) const;

  // Hands one message of the thread's queue to the dialog manager (the
  // keyboard of the dialog) or dispatches it. For the message loops.
  void Dispatch(MSG& msg);

 protected:
  // The error box: the application's title, an error icon, one OK button,
  // modal to the window.
  void ShowError(const std::string& text) override;

 private:
  struct FontDeleter {
    void operator()(HFONT font) const noexcept { DeleteObject(font); }
  };
  struct IconDeleter {
    void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
  };
  using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
  using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hwnd);
  void OnCommand(int id, int code);
  void OnClose();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnDestroy();
  void ApplyFont(int dpi);
  void KeepFocus(HWND focusBefore);
  // Refuses posts from now on and destroys the dialog.
  void Destroy();
  void SetResult(LRESULT result);
  // ui::LoggerWindow
  bool PumpEvents() override;
  bool PostWakeUp() override;
  // Has the drain timer tick every `period` from now on, unless it does.
  void SetDrainPeriod(std::chrono::milliseconds period);

  // ui::NotificationTarget
  void ShowDepth(const std::string& text) override;
  bool StopEnabled() override;

  // ui::BoardListView
  void ClearBoards() override;
  void AddBoard(const std::string& entry) override;
  void SelectBoard(std::int32_t index) override;

  // ui::ChannelFields
  void SetChannelText(const std::string& text) override;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  FontHandle font_;
  IconHandle bigIcon_;
  IconHandle smallIcon_;
  std::chrono::milliseconds drainPeriod_{0};
};

// Shows `form` and runs the message loop until it is closed, by the
// operator or because the session ends; returns the program's exit code.
int RunMainWindow(TMainForm& form);
