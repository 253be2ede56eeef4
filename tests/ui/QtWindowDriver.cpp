#include "QtWindowDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>

namespace window_tests {

namespace {

// Only guards against a hang; the conditions waited for come much sooner.
constexpr int kHangGuardMs = 60'000;

Qt::Key QtKeyOf(Key key) {
  switch (key) {
    case Key::Enter: return Qt::Key_Return;
    case Key::KeypadEnter: return Qt::Key_Enter;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Tab: return Qt::Key_Tab;
  }
  return Qt::Key_unknown;
}

// Notes when a key press reaches the control it was queued for.
class KeyArrival : public QObject {
 public:
  bool Waiting = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter runs before the control's own handling, so the flag is already down while the key
    // takes effect.
    if (event->type() == QEvent::KeyPress) Waiting = false;
    return false;
  }
};

class QtWindow : public WindowDriver {
 public:
  QtWindow(platform::Env& env, const logging::TDiskTimings& timings)
      : form_(std::make_unique<TTestForm>(env, timings)) {}

  Recorders& Recorded() override { return form_->Recorded; }
  control::RunWindow& Window() override { return *form_; }
  const control::RunCommands& Commands() const override { return form_->Commands(); }

  void Show() override {
    form_->show();
    form_->activateWindow();
    // Qt reports a focus widget only for an active window, so Focused() depends on this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get(), kHangGuardMs));
  }
  bool IsOpen() const override { return form_ && form_->isVisible(); }
  bool Close() override { return form_->close(); }
  // Leaves form_ null, which IsOpen() reports as closed; calls that go through the window need it
  // to exist still.
  void Delete() override { form_.reset(); }
  bool ClosingDestroys() const override { return false; }
  // Qt drops the events posted to a widget when it is deleted.
  bool NotificationQueued() override {
    QCoreApplication::processEvents();
    return false;
  }
  void QueueClose() override {
    // With the form as context object, Qt drops the queued call if the form is deleted first.
    QMetaObject::invokeMethod(form_.get(), [this] { form_->close(); }, Qt::QueuedConnection);
  }

  void Click(ui::Control control) override {
    // click() does nothing on a disabled button, just as a user's click would.
    if (auto* button = qobject_cast<QAbstractButton*>(Widget(control))) button->click();
  }
  void Select(ui::Control group, int index) override {
    // The index counts radio buttons only, from 0; at() throws if it is out of range.
    Items(qobject_cast<QGroupBox*>(Widget(group))).at(static_cast<std::size_t>(index))->click();
  }
  void SetText(ui::Control control, const std::string& text) override {
    if (auto* edit = qobject_cast<QLineEdit*>(Widget(control))) edit->setText(QString::fromStdString(text));
  }
  void TypeIntoRunLog(const std::string& text) override {
    QTest::keyClicks(form_->LogMemo, QString::fromStdString(text));
  }
  void PressKey(ui::Control target, Key key) override { QTest::keyClick(Widget(target), QtKeyOf(key)); }
  std::optional<ui::Control> Focused() const override {
    QWidget* focus = QApplication::focusWidget();
    // A radio group is one stop: its checked button takes the focus.
    if (focus != nullptr && focus->parentWidget() == form_->RangeRadios) return ui::Control::RangeRadios;
    if (focus != nullptr && focus->parentWidget() == form_->LogFormatRadios) return ui::Control::LogFormatRadios;
    // The scan relies on LogMemo having the highest control value; a control numbered after it
    // would not be found.
    for (int c = 0; c <= static_cast<int>(ui::Control::LogMemo); ++c) {
      if (focus != nullptr && focus == Widget(static_cast<ui::Control>(c))) return static_cast<ui::Control>(c);
    }
    return std::nullopt;
  }
  void Focus(ui::Control control) override { Widget(control)->setFocus(); }

  std::string Text(ui::Control control) const override {
    QWidget* widget = Widget(control);
    QString text;
    // These widget classes are unrelated, so at most one cast succeeds; any other widget gives an
    // empty text.
    if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) text = memo->toPlainText();
    return text.toStdString();
  }
  std::vector<std::string> RunLogLines() const override {
    const QString text = form_->LogMemo->toPlainText();
    std::vector<std::string> lines;
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    return lines;
  }
  std::vector<std::string> ItemTexts(ui::Control group) const override {
    std::vector<std::string> texts;
    for (QRadioButton* item : Items(qobject_cast<QGroupBox*>(Widget(group)))) texts.push_back(item->text().toStdString());
    return texts;
  }
  bool Enabled(ui::Control control) const override { return Widget(control)->isEnabled(); }
  std::string Title() const override { return form_->windowTitle().toStdString(); }
  bool HasIcon() const override { return !form_->windowIcon().isNull(); }

  Rect ClientArea() const override { return Rect{0, 0, form_->width(), form_->height()}; }
  Rect Placed(ui::Control control) const override {
    QWidget* widget = Widget(control);
    // Maps through all parents, so a control inside a group box also gets window coordinates.
    // Right and bottom are exclusive: x 10 and width 80 give right 90.
    const QPoint at = widget->mapTo(form_.get(), QPoint(0, 0));
    return Rect{at.x(), at.y(), at.x() + widget->width(), at.y() + widget->height()};
  }
  void ResizeClientArea(int width, int height) override {
    form_->resize(width, height);
    // Lays the controls out now instead of at a later event, so Placed() measures the new size.
    form_->layout()->activate();
  }
  void SavePicture(const std::string& name) override {
    QCoreApplication::processEvents();
    // The name needs an image suffix, since save() picks the format from it.
    const QString path = QStringLiteral(UI_TEST_OUTPUT_DIR "/") + QString::fromStdString(name);
    EXPECT_TRUE(form_->grab().save(path)) << path.toStdString();
  }

  // qWaitFor() keeps handling events between checks, so the condition can come true through them;
  // false means the time ran out.
  bool Until(const std::function<bool()>& done) override { return QTest::qWaitFor(done, kHangGuardMs); }
  // Qt's queue holds input and posted events alike, in their order.
  void QueueInput(ui::Control target, Key key) override {
    QWidget* widget = Widget(target);
    // Installing the same filter again doesn't stack it, so repeated calls for one control are
    // fine.
    widget->installEventFilter(&arrival_);
    arrival_.Waiting = true;
    // Qt's queue takes ownership of posted events and deletes them, so they must come from new.
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, QtKeyOf(key), Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, QtKeyOf(key), Qt::NoModifier));
  }
  bool InputWaiting() const override { return arrival_.Waiting; }
  bool UntilAsTheSystemRuns(const std::function<bool()>& done) override { return Until(done); }

 private:
  QWidget* Widget(ui::Control control) const { return form_->ControlWidget(control); }

  // Before the form: filters its controls' events to the end.
  KeyArrival arrival_;
  std::unique_ptr<TTestForm> form_;
};

}  // namespace

TTestForm::TTestForm(platform::Env& env, const logging::TDiskTimings& timings) : TMainForm(env, timings) {}

void TTestForm::AppendLog(const std::string& line) {
  TMainForm::AppendLog(line);
  if (Recorded.OnLogLine) Recorded.OnLogLine(line);
}

void TTestForm::GoButtonClick() {
  // The qualified name calls the base handler directly; a plain virtual call would come back here
  // without end.
  Recorded.Go([this] { TMainForm::GoButtonClick(); });
}

void TTestForm::StopButtonClick() {
  Recorded.Stop([this] { TMainForm::StopButtonClick(); });
}

void TTestForm::ShowError(const std::string& text) {
  if (RealErrorBox) {
    TMainForm::ShowError(text);
  } else {
    Recorded.Errors.push_back(text);
  }
}

std::vector<QRadioButton*> Items(QGroupBox* group) {
  std::vector<QRadioButton*> items;
  QLayout* column = group->layout();
  for (int i = 0; i < column->count(); ++i) {
    // Spacers and nested layouts have a null widget(), which the cast passes on as null, so they
    // are skipped and don't shift the indices.
    if (auto* b = qobject_cast<QRadioButton*>(column->itemAt(i)->widget())) items.push_back(b);
  }
  return items;
}

std::unique_ptr<WindowDriver> MakeQtWindow() { return MakeQtWindowOn(platform::DefaultEnv(), {}); }

std::unique_ptr<WindowDriver> MakeQtWindowOn(platform::Env& env, const logging::TDiskTimings& timings) {
  return std::make_unique<QtWindow>(env, timings);
}

}  // namespace window_tests
