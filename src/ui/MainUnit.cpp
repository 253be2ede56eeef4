#include "ui/MainUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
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

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "acquisition/Tarnix.h"
#include "logging/Notifications.h"
#include "platform/TextConversions.h"
#include "ui/ErrorBox.h"
#include "ui/MainIcon.h"
#include "ui/PostedMessage.h"
#include "ui/SideAnchors.h"
#include "ui_MainUnit.h"

namespace {

constexpr int kControlPanelWidth = 294;
constexpr std::uint32_t kNameBufferSize = 260;
constexpr std::intptr_t kHaltDepth = 256;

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

template <typename Handler>
void TMainForm::Guarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& e) {
    ShowError(ErrorBoxText(QString::fromUtf8(e.what())));
  } catch (...) {
    // Nothing may leave an event handler into Qt.
    ShowError(ErrorBoxText(QStringLiteral("Unknown exception")));
  }
}

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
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
  TSideAnchors::Install(Panel3, kControlPanelWidth);

  connect(GoButton, &QPushButton::clicked, this, [this] { Guarded([this] { GoButtonClick(); }); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Guarded([this] { StopButtonClick(); }); });
  connect(DifferentialCheck, &QCheckBox::toggled, this, [this] { Guarded([this] { DifferentialCheckClick(); }); });

  handle_ = platform::RegisterWindow(*this);
  FormCreate();
  // The first control of the tab order has the focus when the window opens.
  DeviceCombo->setFocus();
}

TMainForm::~TMainForm() {
  // A run still going posts to this window: end it while the window can
  // still take its notifications, then make the handle refuse posts before
  // any part of the window goes. Events still queued are deleted with the
  // window, their texts with them.
  Guarded([this] { commands_.Shutdown(); });
  platform::UnregisterWindow(handle_);
}

void TMainForm::FormCreate() {
  DeviceCombo->clear();
  const std::int32_t highest = BRD_GetHighestBoardIndex();
  for (std::int32_t i = 0; i <= highest; ++i) {
    std::array<char, kNameBufferSize> name{};
    std::uint32_t length = kNameBufferSize;
    const std::uint32_t status = BRD_GetNameA(i, kNameBufferSize, name.data(), &length);
    // The name is 8-bit text in the system's code page (the locale's
    // encoding); a length beyond the buffer is the library's mistake and is
    // cut to the buffer.
    const QString nameText = status == 0
        ? QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(std::min(length, kNameBufferSize)))
        : QStringLiteral("<Error %1 from BRD_GetName>").arg(status);
    std::uint32_t deviceId = 0;  // shown as 0000 when the query fails
    (void)BRD_GetDeviceID(i, &deviceId);
    const QString idText = QString::number(deviceId, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // One pass of arg(), so a "%" in a board's name stays as it is.
    DeviceCombo->addItem(QStringLiteral("[%1] %2 - DeviceID: %3").arg(QString::number(i), nameText, idText));
  }
  if (DeviceCombo->count() > 0) DeviceCombo->setCurrentIndex(0);
}

void TMainForm::DifferentialCheckClick() {
  // The same conversion as Go's for the channel count.
  const std::optional<std::int32_t> count = platform::TextToInt32(ChannelText());
  if (!count) return;
  if (DifferentialCheck->isChecked()) {
    // A negative count reads as a large unsigned one and so is cut as well.
    if (static_cast<std::uint32_t>(*count) > 4) ChEdit->setText(QStringLiteral("4"));
  } else if (*count == 4) {
    ChEdit->setText(QStringLiteral("8"));
  }
}

void TMainForm::GoButtonClick() { commands_.GoButtonClick(); }

void TMainForm::StopButtonClick() { commands_.StopButtonClick(); }

void TMainForm::ShowError(const QString& text) { ShowErrorBox(this, text); }

void TMainForm::WMLogText(std::unique_ptr<std::string> text) {
  AppendLog(*text);
  // The text is freed on return; the run log keeps its own copy.
}

void TMainForm::WMQueueDepth(std::intptr_t count) {
  DepthLabel->setText(count == 0 ? QString() : QStringLiteral("Backed Up %1").arg(static_cast<qlonglong>(count)));
  // Stop is enabled exactly while a run goes and no Stop has begun, so a
  // backlog reported during the halt starts no second one.
  if (count >= kHaltDepth && StopButton->isEnabled()) {
    AppendLog("Logging too backed up, risk of memory overflow. Halting.");
    AppendLog("May need to use a smaller log format(raw is smallest), or log to a faster drive.");
    StopButton->click();
  }
}

void TMainForm::WMWriteFailed() {
  // The writer has already said why; nothing more reaches the file, so the
  // board must not run on. Only a run still going is halted.
  if (StopButton->isEnabled()) {
    AppendLog("Log file could not be written. Halting.");
    StopButton->click();
  }
}

void TMainForm::Deliver(const platform::Message& message) {
  // The text becomes the event's at once, so it is freed even if the event
  // is never handled.
  std::unique_ptr<std::string> text;
  if (message.Msg == logging::WM_LOGTEXT) {
    text = logging::AdoptLogText(message);
  } else if (message.Msg != logging::WM_QUEUEDEPTH && message.Msg != logging::WM_WRITEFAILED) {
    return;  // nothing else is posted to this window
  }
  auto event = std::make_unique<TPostedMessage>(message.Msg, message.LParam, std::move(text));
  QCoreApplication::postEvent(this, event.release());  // Qt owns it now
}

bool TMainForm::event(QEvent* event) {
  if (event->type() != TPostedMessage::EventType()) return QWidget::event(event);
  auto& message = static_cast<TPostedMessage&>(*event);
  Guarded([this, &message] {
    switch (message.Msg) {
      case logging::WM_LOGTEXT: WMLogText(std::move(message.Text)); break;
      case logging::WM_QUEUEDEPTH: WMQueueDepth(message.LParam); break;
      default: WMWriteFailed(); break;
    }
  });
  return true;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape that no control took press the default (Go) and the
  // cancel (Stop) button, when enabled.
  if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    QPushButton* button = nullptr;
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: button = GoButton; break;
      case Qt::Key_Escape: button = StopButton; break;
      default: break;
    }
    if (button != nullptr && button->isEnabled()) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A run still going is stopped as Stop does (every buffer handed over is
  // written and the file closed) before the window goes. A close that
  // arrives while a Stop waits for its run is refused here; that Stop
  // closes the window again once it has finished.
  bool mayClose = true;
  Guarded([this, &mayClose] { mayClose = commands_.Shutdown(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TMainForm::Close() {
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainForm::EnableSettings(bool on) {
  DeviceCombo->setEnabled(on);
  RangeRadios->setEnabled(on);
  DifferentialCheck->setEnabled(on);
  HzEdit->setEnabled(on);
  GoButton->setEnabled(on);
}

void TMainForm::EnableStop(bool on) { StopButton->setEnabled(on); }

void TMainForm::AppendLog(const std::string& line) {
  QTextCursor end(LogMemo->document());
  end.movePosition(QTextCursor::End);
  if (logHasLines_ || !LogMemo->document()->isEmpty()) end.insertBlock();
  end.insertText(FromProgramText(line));
  logHasLines_ = true;
  // The caret follows the new line, which brings it into view.
  LogMemo->setTextCursor(end);
}

void TMainForm::ProcessMessages() { QCoreApplication::processEvents(); }

std::int32_t TMainForm::DeviceIndex() { return DeviceCombo->currentIndex(); }

std::int32_t TMainForm::RangeIndex() { return rangeButtons_->checkedId(); }

bool TMainForm::Differential() { return DifferentialCheck->isChecked(); }

std::string TMainForm::ChannelText() { return ChEdit->text().toStdString(); }

std::string TMainForm::RateText() { return HzEdit->text().toStdString(); }

std::int32_t TMainForm::LogFormatIndex() { return logFormatButtons_->checkedId(); }
