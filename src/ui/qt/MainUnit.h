#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "control/RunCommands.h"
#include "control/RunWindow.h"
#include "platform/Window.h"
#include "ui/common/BoardList.h"
#include "ui/common/ChannelRule.h"
#include "ui/common/NotificationHandlers.h"
#include "ui/common/NotificationMailbox.h"
#include "ui/common/WindowRules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The program's one window: the settings of a run, Go and Stop, the run log
// and the writer's backlog. The layout lives in MainUnit.ui. It receives the
// worker threads' notifications through its registered window handle into
// its mailbox and handles them on its own thread: on the mailbox's wake-up,
// from its drain timer, and in ProcessMessages.
//
// Everything but Deliver() runs on the window's thread.
class TMainForm : public QWidget,
                  public control::RunWindow,
                  public platform::MessageSink,
                  public ui::NotificationTarget,
                  public ui::BoardListView,
                  public ui::ChannelFields {
  Q_OBJECT

 public:
  // Builds the controls, registers the window handle and fills the board
  // list (FormCreate), all before the window is first shown. Each run's log
  // file is created on `env`, which must outlive the window.
  explicit TMainForm(platform::Env& env, QWidget* parent = nullptr);
  // Ends a run that is still going, then unregisters the handle, so no
  // worker thread outlives the window or posts to it once it is gone.
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The controls. The form owns them (Qt parent ownership); the pointers
  // stay valid for the form's lifetime.
  QWidget* ControlPanel = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* RangeRadios = nullptr;
  QPlainTextEdit* LogMemo = nullptr;
  QComboBox* DeviceCombo = nullptr;
  QWidget* Panel3 = nullptr;
  QCheckBox* DifferentialCheck = nullptr;
  QGroupBox* LogFormatRadios = nullptr;
  QLineEdit* ChEdit = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* HzEdit = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* GoButton = nullptr;
  QPushButton* StopButton = nullptr;
  QLabel* DepthLabel = nullptr;

  // control::RunWindow (AppendLog also for ui::NotificationTarget,
  // Differential and ChannelText also for ui::ChannelFields)
  void EnableSettings(bool on) override;
  void EnableStop(bool on) override;
  void AppendLog(const std::string& line) override;
  void ProcessMessages() override;
  platform::WindowHandle Handle() override { return handle_; }
  void Close() override;
  std::int32_t DeviceIndex() override;
  std::int32_t RangeIndex() override;
  bool Differential() override;
  std::string ChannelText() override;
  std::string RateText() override;
  std::int32_t LogFormatIndex() override;

  // platform::MessageSink: runs on the posting thread and only puts the
  // message in the mailbox.
  void Deliver(const platform::Message& message) override;

  const control::RunCommands& Commands() const noexcept { return commands_; }
  // The control of that name.
  QWidget* ControlWidget(ui::Control control) const;

 protected:
  // The button handlers, run through the error box guard. Virtual so a
  // test can stand in for the commands.
  virtual void GoButtonClick();
  virtual void StopButtonClick();
  // Shows `text` (already final, see ui::ErrorBoxText) in the error box.
  virtual void ShowError(const QString& text);

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void DifferentialCheckClick();
  // The mailbox's wake-up: posting thread.
  bool PostWakeUp();
  // Has the drain timer tick every `period` from now on, unless it does.
  void SetDrainPeriod(std::chrono::milliseconds period);

  // ui::NotificationTarget
  void ShowDepth(const std::string& text) override;
  bool StopEnabled() override;
  void PressStop() override;

  // ui::BoardListView
  void ClearBoards() override;
  void AddBoard(const std::string& entry) override;
  void SelectBoard(std::int32_t index) override;

  // ui::ChannelFields
  void SetChannelText(const std::string& text) override;

  // Runs a handler; an exception that leaves it is shown in the error box
  // and the window carries on.
  template <typename Handler>
  void Guarded(Handler&& handler);

  QButtonGroup* rangeButtons_ = nullptr;      // owned by RangeRadios
  QButtonGroup* logFormatButtons_ = nullptr;  // owned by LogFormatRadios
  ui::RunLogLines runLog_;
  // Drains the mailbox at its pace (see ui::NotificationMailbox); owned by
  // the form.
  QTimer* drainTimer_ = nullptr;
  // Outlives the handle's registration, so no Deliver reaches it once gone;
  // frees the texts still in it.
  ui::NotificationMailbox mailbox_{[this] { return PostWakeUp(); }};
  control::RunCommands commands_;
  platform::WindowHandle handle_ = platform::kNoWindow;
};
