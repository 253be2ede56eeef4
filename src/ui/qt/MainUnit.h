#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <string>

#include "ui/common/LoggerWindow.h"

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
// and the writer's backlog. The layout lives in MainUnit.ui. It drains its
// mailbox on the mailbox's wake-up, from its drain timer, and in
// ProcessMessages.
class TMainForm : public QWidget, public ui::LoggerWindow {
  Q_OBJECT

 public:
  // Builds the controls, registers the window handle and fills the board
  // list (FormCreate), all before the window is first shown. Each run's log
  // file is created on `env`, which must outlive the window, and kept
  // durable at the pace of `timings` (shorter only in tests).
  explicit TMainForm(platform::Env& env, const logging::TDiskTimings& timings = {}, QWidget* parent = nullptr);
  // Ends a run that is still going, then unregisters the handle, so no
  // worker thread outlives the window or posts to it once it is gone.
  ~TMainForm() override;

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
  void Close() override;
  std::int32_t DeviceIndex() override;
  std::string DeviceText() override;
  std::int32_t RangeIndex() override;
  bool Differential() override;
  std::string ChannelText() override;
  std::string RateText() override;
  std::int32_t LogFormatIndex() override;

  // The control of that name.
  QWidget* ControlWidget(ui::Control control) const;

 protected:
  void ShowError(const std::string& text) override;

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The window system's close requests, as they reach the window's system
  // window (see closing_).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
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

  QButtonGroup* rangeButtons_ = nullptr;      // owned by RangeRadios
  QButtonGroup* logFormatButtons_ = nullptr;  // owned by LogFormatRadios
  // Drains the mailbox at its pace (see ui::NotificationMailbox); owned by
  // the form.
  QTimer* drainTimer_ = nullptr;
  // closeEvent is ending the run. Qt drops a close request that comes
  // meanwhile (the window is closing already) before closeEvent could see
  // it, so eventFilter takes it to the commands: a close box pressed again
  // while a stalled disk holds the close up stops the wait for the disk.
  bool closing_ = false;
};
