#include "ui/qt/MainUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>

#include "ui/qt/Application.h"
#include "ui/qt/MainIcon.h"
#include "ui/qt/SideAnchors.h"
#include "ui_MainUnit.h"

namespace {

constexpr int kControlPanelWidth = 294;

// Asks the window, from a posting thread, to drain its notification
// mailbox on its own thread. It carries nothing: the notifications wait in
// the mailbox, so one still queued when the window goes holds nothing to
// free.
class TMailboxWakeUp final : public QEvent {
 public:
  // The event type, registered once per process.
  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  TMailboxWakeUp() : QEvent(EventType()) {}
};

// The window's font where it is installed, otherwise a plain sans-serif of
// the same pixel height.
QFont WindowFont() {
  const QString designed = QStringLiteral("MS Sans Serif");
  QFont font(QFontDatabase::hasFamily(designed) ? designed : QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

// A radio group's index: the position of each radio button in the group
// box's column.
QButtonGroup* IndexButtons(QGroupBox* box) {
  auto* group = new QButtonGroup(box);  // owned by the box
  QLayout* column = box->layout();
  for (int i = 0; i < column->count(); ++i) {
    if (auto* button = qobject_cast<QRadioButton*>(column->itemAt(i)->widget())) group->addButton(button, i);
  }
  return group;
}

// Run-log lines and settings texts are the program's own text, UTF-8.
QString FromProgramText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TMainForm::TMainForm(platform::Env& env, const logging::TDiskTimings& timings, QWidget* parent)
    : QWidget(parent), LoggerWindow(env, timings) {
  Ui::TMainForm ui;
  ui.setupUi(this);
  ControlPanel = ui.ControlPanel;
  GroupBox1 = ui.GroupBox1;
  RangeRadios = ui.RangeRadios;
  LogMemo = ui.LogMemo;
  DeviceCombo = ui.DeviceCombo;
  Panel3 = ui.Panel3;
  DifferentialCheck = ui.DifferentialCheck;
  LogFormatRadios = ui.LogFormatRadios;
  ChEdit = ui.ChEdit;
  Label3 = ui.Label3;
  Label1 = ui.Label1;
  HzEdit = ui.HzEdit;
  Panel2 = ui.Panel2;
  GoButton = ui.GoButton;
  StopButton = ui.StopButton;
  DepthLabel = ui.DepthLabel;

  setFont(WindowFont());
  setWindowIcon(MainIcon());
  rangeButtons_ = IndexButtons(RangeRadios);
  logFormatButtons_ = IndexButtons(LogFormatRadios);
  rangeButtons_->button(ui::kInitialRange)->setChecked(true);
  logFormatButtons_->button(ui::kInitialLogFormat)->setChecked(true);
  TSideAnchors::Install(Panel3, kControlPanelWidth);

  connect(GoButton, &QPushButton::clicked, this, [this] { Guarded([this] { GoButtonClick(); }); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Guarded([this] { StopButtonClick(); }); });
  connect(DifferentialCheck, &QCheckBox::toggled, this, [this] { Guarded([this] { DifferentialCheckClick(); }); });

  drainTimer_ = new QTimer(this);
  connect(drainTimer_, &QTimer::timeout, this, [this] {
    Guarded([this] { SetDrainPeriod(mailbox_.DrainTick(*this)); });
  });
  drainTimer_->start(ui::kDrainIdlePeriod);

  handle_ = platform::RegisterWindow(*this);
  FormCreate();
  // The first control of the tab order has the focus when the window opens.
  DeviceCombo->setFocus();
}

TMainForm::~TMainForm() {
  // Wake-ups still queued are deleted with the window, and the texts still
  // in the mailbox with it.
  EndRun();
}

void TMainForm::ClearBoards() { DeviceCombo->clear(); }

void TMainForm::AddBoard(const std::string& entry) {
  // A board's name is in the system's 8-bit encoding, the locale's.
  DeviceCombo->addItem(QString::fromLocal8Bit(entry.data(), static_cast<qsizetype>(entry.size())));
}

void TMainForm::SelectBoard(std::int32_t index) { DeviceCombo->setCurrentIndex(index); }

void TMainForm::SetChannelText(const std::string& text) { ChEdit->setText(FromProgramText(text)); }

void TMainForm::ShowError(const std::string& text) { ShowErrorBox(this, FromProgramText(text)); }

void TMainForm::ShowDepth(const std::string& text) { DepthLabel->setText(FromProgramText(text)); }

bool TMainForm::StopEnabled() { return StopButton->isEnabled(); }

bool TMainForm::PostWakeUp() {
  QCoreApplication::postEvent(this, std::make_unique<TMailboxWakeUp>().release());  // Qt owns it now
  return true;  // Qt's queue refuses no event
}

void TMainForm::SetDrainPeriod(std::chrono::milliseconds period) {
  if (drainTimer_->intervalAsDuration() != period) drainTimer_->start(period);
}

bool TMainForm::event(QEvent* event) {
  if (event->type() != TMailboxWakeUp::EventType()) return QWidget::event(event);
  Guarded([this] { SetDrainPeriod(mailbox_.WokenUp(*this)); });
  return true;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape that no control took press their button
  // (ui::ButtonPressedBy), when enabled.
  if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    std::optional<ui::WindowKey> key;
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: key = ui::WindowKey::Enter; break;
      case Qt::Key_Escape: key = ui::WindowKey::Escape; break;
      default: break;
    }
    auto* button = key ? qobject_cast<QPushButton*>(ControlWidget(ui::ButtonPressedBy(*key))) : nullptr;
    if (button != nullptr && button->isEnabled()) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  const bool outer = std::exchange(closing_, true);
  const bool mayClose = StopForClosing();
  closing_ = outer;
  if (!mayClose) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
  // Once shown the window has its system window; installed again on a
  // later show, it is still called once.
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
  QWidget::showEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (closing_ && event->type() == QEvent::Close && watched == windowHandle()) StopForClosing();
  return QWidget::eventFilter(watched, event);
}

void TMainForm::Close() {
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainForm::EnableSettings(bool on) {
  for (const ui::Control control : ui::kSettingsControls) ControlWidget(control)->setEnabled(on);
}

QWidget* TMainForm::ControlWidget(ui::Control control) const { return ui::ControlOf<QWidget*>(*this, control); }

void TMainForm::EnableStop(bool on) { StopButton->setEnabled(on); }

void TMainForm::AppendLog(const std::string& line) {
  QTextCursor end(LogMemo->document());
  end.movePosition(QTextCursor::End);
  if (runLog_.BreakBeforeNext(!LogMemo->document()->isEmpty())) end.insertBlock();
  end.insertText(FromProgramText(line));
  // The caret follows the new line, which brings it into view.
  LogMemo->setTextCursor(end);
}

bool TMainForm::PumpEvents() {
  QCoreApplication::processEvents();
  return true;
}

std::int32_t TMainForm::DeviceIndex() { return DeviceCombo->currentIndex(); }

std::string TMainForm::DeviceText() { return DeviceCombo->currentText().toStdString(); }

std::int32_t TMainForm::RangeIndex() { return rangeButtons_->checkedId(); }

bool TMainForm::Differential() { return DifferentialCheck->isChecked(); }

std::string TMainForm::ChannelText() { return ChEdit->text().toStdString(); }

std::string TMainForm::RateText() { return HzEdit->text().toStdString(); }

std::int32_t TMainForm::LogFormatIndex() { return logFormatButtons_->checkedId(); }
