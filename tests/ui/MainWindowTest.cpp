#include "ui/qt/MainUnit.h"

#include <langinfo.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "control/RunCommands.h"
#include "format/LogFormat.h"
#include "logging/Notifications.h"
#include "sim/SimControl.h"
#include "support/ScratchDirectory.h"
#include "platform/FileError.h"
#include "support/FaultEnv.h"
#include "ui/qt/Application.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;

const std::string kHaltLine1 = "Logging too backed up, risk of memory overflow. Halting.";
const std::string kHaltLine2 = "May need to use a smaller log format(raw is smallest), or log to a faster drive.";

// Only guards against a hang; the conditions waited for come much sooner.
constexpr int kHangGuardMs = 60'000;

// The window with its commands and its error box replaced by recorders, so
// the window's own behaviour can be checked without a board run or a modal
// box. Whole runs use TMainForm itself.
class TTestForm : public TMainForm {
 public:
  TTestForm() : TMainForm(platform::DefaultEnv()) {}
  int GoClicks = 0;
  int StopClicks = 0;
  std::vector<QString> Errors;
  // Run by the recorders when set.
  std::function<void()> OnGo;
  std::function<void()> OnStop;
  // Shows the real error box instead of recording.
  bool RealErrorBox = false;
  // Runs the real Go and Stop commands after recording.
  bool RealCommands = false;

 protected:
  void GoButtonClick() override {
    ++GoClicks;
    if (OnGo) OnGo();
    if (RealCommands) TMainForm::GoButtonClick();
  }
  void StopButtonClick() override {
    ++StopClicks;
    if (OnStop) OnStop();
    if (RealCommands) TMainForm::StopButtonClick();
  }
  void ShowError(const QString& text) override {
    if (RealErrorBox) TMainForm::ShowError(text);
    else Errors.push_back(text);
  }
};

std::vector<QString> Lines(const QPlainTextEdit* memo) {
  std::vector<QString> lines;
  for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) lines.push_back(line);
  return lines;
}

std::vector<QString> Q(std::initializer_list<std::string> texts) {
  std::vector<QString> out;
  for (const std::string& t : texts) out.push_back(QString::fromStdString(t));
  return out;
}

// "YYYYMMDD_HHMMSS ".
bool IsTimeStamp(const std::string& text) {
  if (text.size() != 16) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = i == 8 ? c == '_' : i == 15 ? c == ' ' : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// The radio buttons of a radio group, in their column's order.
std::vector<QRadioButton*> Items(QGroupBox* group) {
  std::vector<QRadioButton*> items;
  QLayout* column = group->layout();
  for (int i = 0; i < column->count(); ++i) {
    if (auto* b = qobject_cast<QRadioButton*>(column->itemAt(i)->widget())) items.push_back(b);
  }
  return items;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }
};

// The shared window logic's rules (src/ui/common) are tested once, in
// tests/ui/common, with their tables of cases; here one case each shows the
// window is wired to them.

// ---------------------------------------------------------------- board list

// Also the window's own part: the entries decoded in the locale's encoding.
TEST_F(MainWindowTest, BoardListShowsNamesInTheLocalesEncodingAndSelectsTheFirst) {
  // See main.
  ASSERT_STREQ(::nl_langinfo(CODESET), "UTF-8");
  sim::SetBoards({{"Caf\xC3\xA9", 0xCAFE, 0}, {"Me\xC3\x9F" "karte \xE2\x80\x94 \xCE\xB1\xCE\xB2", 0x1608, 0}});
  TTestForm form;
  std::vector<QString> entries;
  for (int i = 0; i < form.DeviceCombo->count(); ++i) entries.push_back(form.DeviceCombo->itemText(i));
  EXPECT_EQ(entries, (std::vector<QString>{QStringLiteral(u"[0] Caf\u00E9 - DeviceID: CAFE"),
                                           QStringLiteral(u"[1] Me\u00DFkarte \u2014 \u03B1\u03B2 - DeviceID: 1608")}));
  EXPECT_EQ(form.DeviceCombo->currentIndex(), 0);
  EXPECT_EQ(form.DeviceIndex(), 0);
}

// ---------------------------------------------------------- Differential rule

TEST_F(MainWindowTest, ChannelCountFollowsTheDifferentialBox) {
  TTestForm form;
  ASSERT_FALSE(form.DifferentialCheck->isChecked());
  ASSERT_EQ(form.ChEdit->text(), QStringLiteral("8"));
  form.DifferentialCheck->click();
  ASSERT_TRUE(form.DifferentialCheck->isChecked());
  EXPECT_EQ(form.ChEdit->text(), QStringLiteral("4"));
  EXPECT_TRUE(form.Errors.empty());
}

// ------------------------------------------------------------- notifications

TEST_F(MainWindowTest, LogTextAppendsLinesInPostingOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {"first", "", "third"},
      {"", "second"},
      {""},
  };
  for (const auto& texts : cases) {
    TTestForm form;
    for (const std::string& t : texts) ASSERT_TRUE(logging::PostLogText(form.Handle(), t));
    form.ProcessMessages();
    std::vector<QString> expected;
    for (const std::string& t : texts) expected.push_back(QString::fromStdString(t));
    EXPECT_EQ(Lines(form.LogMemo), expected);
    EXPECT_EQ(form.LogMemo->document()->blockCount(), static_cast<int>(texts.size()));
  }
}

TEST_F(MainWindowTest, NotificationsFromAWorkerThreadArriveInOrder) {
  TTestForm form;
  constexpr int kLines = 500;
  std::thread worker([handle = form.Handle()] {
    for (int i = 0; i < kLines; ++i) {
      logging::PostLogText(handle, "line " + std::to_string(i));
      logging::PostQueueDepth(handle, static_cast<std::size_t>(i % 7));
    }
    logging::PostQueueDepth(handle, 3);
  });
  worker.join();
  form.ProcessMessages();
  const std::vector<QString> lines = Lines(form.LogMemo);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], QStringLiteral("line %1").arg(i));
  EXPECT_EQ(form.DepthLabel->text(), QStringLiteral("Backed Up 3"));
}

// The backlog rule: the label shows the count, 256 halts the run, and Stop
// runs nested inside the depth handler and handles notifications itself;
// the backlog reported meanwhile starts no second Stop because Stop
// disables its button first.
TEST_F(MainWindowTest, HaltRunsStopNestedAndStartsOnlyOne) {
  TTestForm form;
  form.EnableStop(true);
  QString labelSeenInsideStop;
  form.OnStop = [&] {
    form.EnableStop(false);
    logging::PostQueueDepth(form.Handle(), 300);
    logging::PostLogText(form.Handle(), "drained");
    form.ProcessMessages();
    labelSeenInsideStop = form.DepthLabel->text();
  };
  ASSERT_TRUE(logging::PostQueueDepth(form.Handle(), 256));
  form.ProcessMessages();
  EXPECT_EQ(form.StopClicks, 1);
  EXPECT_EQ(labelSeenInsideStop, QStringLiteral("Backed Up 300"));
  EXPECT_EQ(Lines(form.LogMemo), Q({kHaltLine1, kHaltLine2, "drained"}));
}

TEST_F(MainWindowTest, AFailedWriteHaltsTheRun) {
  TTestForm form;
  form.EnableStop(true);
  ASSERT_TRUE(logging::PostWriteFailed(form.Handle()));
  form.ProcessMessages();
  EXPECT_EQ(form.StopClicks, 1);
  EXPECT_EQ(Lines(form.LogMemo), Q({"Log file could not be written. Halting."}));
}

// The run log is editable: a line starts on a line of its own also after
// text the operator typed there.
TEST_F(MainWindowTest, RunLogLinesStartOnALineOfTheirOwnAfterTypedText) {
  TTestForm form;
  QTest::keyClicks(form.LogMemo, QStringLiteral("typed"));
  form.AppendLog("first");
  form.AppendLog("second");
  EXPECT_EQ(Lines(form.LogMemo), Q({"typed", "first", "second"}));
}

// The handle refuses posts once the window is gone, and texts still queued
// for it are freed with their events (the sanitizer tree checks the latter).
TEST_F(MainWindowTest, WindowGoneRefusesPostsAndFreesQueuedTexts) {
  platform::WindowHandle handle = platform::kNoWindow;
  {
    TTestForm form;
    handle = form.Handle();
    ASSERT_NE(handle, platform::kNoWindow);
    ASSERT_TRUE(logging::PostLogText(handle, "never shown"));
    ASSERT_TRUE(logging::PostQueueDepth(handle, 5));
  }
  EXPECT_FALSE(logging::PostLogText(handle, "too late"));
  EXPECT_FALSE(logging::PostQueueDepth(handle, 1));
  QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ error box

TEST_F(MainWindowTest, AnEscapingExceptionIsShownAndTheWindowCarriesOn) {
  TTestForm form;
  form.OnGo = [] { throw control::SettingsError("'abc' is not a valid integer value"); };
  form.GoButton->click();
  EXPECT_EQ(form.Errors, std::vector<QString>{QStringLiteral("'abc' is not a valid integer value.")});
  form.OnGo = nullptr;
  form.GoButton->click();
  EXPECT_EQ(form.GoClicks, 2);
  EXPECT_EQ(form.Errors.size(), 1u);
}

// Also the title rule's case: the executable's file name.
TEST_F(MainWindowTest, ErrorBoxIsAModalCriticalBoxWithOneOkButton) {
  // The title is the executable's file name, whatever name the application
  // object was given.
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("another name"));
  const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationName(name); });
  TTestForm form;
  form.RealErrorBox = true;
  form.show();
  form.OnGo = [] { throw std::runtime_error("Stop failed"); };
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  QWidget* parent = nullptr;
  bool seen = false;
  // Runs inside the box's own event loop, which the click below enters.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    modality = box->windowModality();
    parent = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  form.GoButton->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(title, QStringLiteral(UI_TESTS_FILE_BASE_NAME));
  EXPECT_EQ(text, QStringLiteral("Stop failed."));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(modality, Qt::WindowModal);
  EXPECT_EQ(parent, &form);
}

// -------------------------------------------------------------- the keyboard

struct KeyCase {
  const char* name;
  Qt::Key key;
  bool running;      // Go disabled, Stop enabled, as during a run
  bool focusOnMemo;  // otherwise the focus is in the channel field
  int goClicks;
  int stopClicks;
};

class KeyTest : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, EnterPressesGoAndEscapePressesStopWhenEnabled) {
  const KeyCase& c = GetParam();
  TTestForm form;
  form.EnableSettings(!c.running);
  form.EnableStop(c.running);
  QWidget* target = c.focusOnMemo ? static_cast<QWidget*>(form.LogMemo) : form.ChEdit;
  QTest::keyClick(target, c.key);
  EXPECT_EQ(form.GoClicks, c.goClicks);
  EXPECT_EQ(form.StopClicks, c.stopClicks);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, KeyTest,
    ::testing::Values(KeyCase{"EnterIdle", Qt::Key_Return, false, false, 1, 0},
                      KeyCase{"KeypadEnterIdle", Qt::Key_Enter, false, false, 1, 0},
                      KeyCase{"EnterRunning", Qt::Key_Return, true, false, 0, 0},
                      KeyCase{"EscapeIdle", Qt::Key_Escape, false, false, 0, 0},
                      KeyCase{"EscapeRunning", Qt::Key_Escape, true, false, 0, 1},
                      // The run log is editable: Enter there starts a new line.
                      KeyCase{"EnterInTheRunLog", Qt::Key_Return, false, true, 0, 0},
                      KeyCase{"EscapeInTheRunLog", Qt::Key_Escape, true, true, 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MainWindowTest, AccessKeysPressTheButtons) {
  TTestForm form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kHangGuardMs));
  // An access key animates the press, so the click comes a moment later.
  QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.GoClicks == 1; }, kHangGuardMs));
  form.EnableSettings(false);
  form.EnableStop(true);
  QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.StopClicks == 1; }, kHangGuardMs));
  EXPECT_EQ(form.GoClicks, 1);
}

// ------------------------------------------------------------ initial state

TEST_F(MainWindowTest, InitialControlsMatchTheLayout) {
  TTestForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("MainForm"));
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.ChEdit->font().pixelSize(), 11);

  EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("Device"));
  EXPECT_FALSE(form.DeviceCombo->isEditable());
  EXPECT_EQ(form.RangeRadios->title(), QStringLiteral("Range"));
  EXPECT_EQ(form.LogFormatRadios->title(), QStringLiteral("Log Format"));
  std::vector<QString> ranges, formats;
  for (QRadioButton* b : Items(form.RangeRadios)) ranges.push_back(b->text());
  for (QRadioButton* b : Items(form.LogFormatRadios)) formats.push_back(b->text());
  EXPECT_EQ(ranges, (std::vector<QString>{QStringLiteral(u"\u00B112V"), QStringLiteral(u"\u00B15V"),
                                          QStringLiteral(u"\u00B12.5V"), QStringLiteral(u"\u00B11.25V"),
                                          QStringLiteral(u"\u00B1.625V"), QStringLiteral(u"\u00B1.3125V"),
                                          QStringLiteral(u"\u00B110V")}));
  EXPECT_EQ(formats, Q({"None", "Raw", "Single Sample", "All Channels", "Clear All"}));
  EXPECT_EQ(form.RangeIndex(), 1);
  EXPECT_EQ(form.LogFormatIndex(), 3);

  EXPECT_EQ(form.DifferentialCheck->text(), QStringLiteral("Differential"));
  EXPECT_FALSE(form.Differential());
  EXPECT_EQ(form.Label3->text(), QStringLiteral("Channels"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Speed (decimal Hz)"));
  EXPECT_EQ(form.ChannelText(), "8");
  EXPECT_EQ(form.RateText(), "100000");
  EXPECT_EQ(form.DepthLabel->text(), QString());
  for (QLabel* label : {form.Label3, form.Label1, form.DepthLabel}) {
    EXPECT_EQ(label->alignment(), Qt::AlignCenter) << label->objectName().toStdString();
  }

  EXPECT_EQ(form.GoButton->text(), QStringLiteral("&Go"));
  EXPECT_EQ(form.StopButton->text(), QStringLiteral("&Stop"));
  EXPECT_TRUE(form.GoButton->isDefault());
  EXPECT_TRUE(form.GoButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{form.DeviceCombo, form.RangeRadios, form.DifferentialCheck,
                                                    form.ChEdit, form.HzEdit, form.LogFormatRadios}) {
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  }

  EXPECT_TRUE(form.LogMemo->toPlainText().isEmpty());
  EXPECT_FALSE(form.LogMemo->isReadOnly());
  EXPECT_EQ(form.LogMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form.LogMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainWindowTest, LayoutGeometryAt96Dpi) {
  TTestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kHangGuardMs));
  EXPECT_EQ(form.size(), QSize(446, 532));
  const struct {
    QWidget* widget;
    QRect geometry;  // in its container
  } expected[] = {
      {form.LogMemo, {0, 0, 152, 532}},        {form.ControlPanel, {152, 0, 294, 532}},
      {form.GroupBox1, {0, 0, 294, 38}},       {form.RangeRadios, {0, 38, 294, 112}},
      {form.Panel3, {0, 150, 294, 96}},        {form.LogFormatRadios, {0, 246, 294, 88}},
      {form.Panel2, {0, 334, 294, 51}},        {form.DepthLabel, {0, 385, 294, 17}},
      {form.DifferentialCheck, {0, 0, 294, 16}}, {form.Label3, {0, 16, 294, 17}},
      {form.ChEdit, {8, 35, 278, 21}},         {form.Label1, {0, 56, 294, 17}},
      {form.HzEdit, {8, 72, 278, 21}},         {form.GoButton, {6, 6, 120, 24}},
      {form.StopButton, {166, 6, 120, 24}},
  };
  for (const auto& e : expected) EXPECT_EQ(e.widget->geometry(), e.geometry) << e.widget->objectName().toStdString();
  // The board list fills the group's area under its caption, inside the frame.
  const QRect area = form.GroupBox1->contentsRect();
  const QRect combo = form.DeviceCombo->geometry();
  EXPECT_EQ(combo.height(), 21);
  EXPECT_EQ(combo.top(), area.top());
  EXPECT_GE(combo.top(), form.GroupBox1->fontMetrics().height());
  EXPECT_LE(combo.bottom(), 36);
  EXPECT_EQ(combo.left(), area.left());
  EXPECT_EQ(combo.width(), area.width());

  // A wider window widens the run log only.
  form.resize(646, 600);
  form.layout()->activate();
  EXPECT_EQ(form.ControlPanel->geometry(), QRect(352, 0, 294, 600));
  EXPECT_EQ(form.LogMemo->geometry(), QRect(0, 0, 352, 600));
  EXPECT_EQ(form.DepthLabel->geometry(), QRect(0, 385, 294, 17));
}

TEST_F(MainWindowTest, PanelFieldsKeepTheirSideDistances) {
  TTestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kHangGuardMs));
  form.Panel3->resize(394, 96);
  EXPECT_EQ(form.DifferentialCheck->geometry(), QRect(0, 0, 394, 16));
  EXPECT_EQ(form.Label3->geometry(), QRect(0, 16, 394, 17));
  EXPECT_EQ(form.ChEdit->geometry(), QRect(8, 35, 378, 21));
  EXPECT_EQ(form.Label1->geometry(), QRect(0, 56, 394, 17));
  EXPECT_EQ(form.HzEdit->geometry(), QRect(8, 72, 378, 21));
}

TEST_F(MainWindowTest, TabOrder) {
  TTestForm form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kHangGuardMs));
  // The window opens with the focus on the first control of the order.
  ASSERT_EQ(QApplication::focusWidget(), form.DeviceCombo);
  // A radio group is one stop: its checked button takes the focus.
  const auto stop = [&form](QWidget* w) -> QWidget* {
    if (w != nullptr && w->parentWidget() == form.RangeRadios) return form.RangeRadios;
    if (w != nullptr && w->parentWidget() == form.LogFormatRadios) return form.LogFormatRadios;
    return w;
  };
  std::vector<QWidget*> visited{stop(QApplication::focusWidget())};
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = stop(QApplication::focusWidget());
    if (next != visited.back()) visited.push_back(next);
  }
  const std::vector<QWidget*> expected{form.DeviceCombo, form.RangeRadios, form.DifferentialCheck,
                                       form.ChEdit,      form.HzEdit,      form.LogFormatRadios,
                                       form.GoButton,    form.LogMemo};  // Stop is disabled
  std::vector<QString> names, expectedNames;
  for (QWidget* w : visited) names.push_back(w ? w->objectName() : QStringLiteral("(none)"));
  for (QWidget* w : expected) expectedNames.push_back(w->objectName());
  expectedNames.push_back(form.DeviceCombo->objectName());  // and round again
  EXPECT_EQ(names, expectedNames);

  // While a run goes only the channel count, the log format, Stop and the
  // run log take the focus.
  form.EnableSettings(false);
  form.EnableStop(true);
  form.ChEdit->setFocus();
  for (QWidget* w : std::initializer_list<QWidget*>{form.LogFormatRadios, form.StopButton, form.LogMemo, form.ChEdit}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(stop(QApplication::focusWidget()), w) << w->objectName().toStdString();
  }
}

// Leaves a picture of the idle window for a person to compare with the layout.
TEST_F(MainWindowTest, IdleWindowPicture) {
  sim::SetBoards(sim::DefaultBoards());
  TTestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kHangGuardMs));
  const QString path = QStringLiteral(UI_TEST_OUTPUT_DIR "/idle.png");
  EXPECT_TRUE(form.grab().save(path)) << path.toStdString();
}

// ------------------------------------------------------------------ whole runs
//
// These drive the real Go and Stop commands (control::RunCommands) and the
// simulated board, and check the log files a run leaves.

class MainWindowRun : public MainWindowTest {
 protected:

  // Processes the window's events until `done`; false on the hang guard.
  static bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, kHangGuardMs); }

  static void Select(QGroupBox* group, std::uint8_t index) { Items(group).at(index)->click(); }

  std::vector<fs::path> LogFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path());
    return files;
  }

  // The one log file of the run, named after its settings.
  fs::path OnlyLogFile(const std::string& suffix, std::uint8_t format) const {
    const std::vector<fs::path> files = LogFiles();
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) return {};
    const std::string name = files.front().filename().string();
    // "YYYYMMDD_HHMMSS " and then the settings.
    EXPECT_GT(name.size(), 16u);
    if (name.size() <= 16) return {};
    EXPECT_TRUE(IsTimeStamp(name.substr(0, 16))) << name;
    EXPECT_EQ(name.substr(16), suffix + std::string(format::ExtensionText(format)));
    return files.front();
  }

  // A Raw file holds every word the board delivered, in scan order.
  static void ExpectCompleteRawFile(const fs::path& file, unsigned channels) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), sim::WordsDelivered() * 4);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, bytes.data() + i, 4);
      ASSERT_EQ(word >> 31, 0u) << "word " << i / 4;
      ASSERT_EQ((word >> 20) & 7, (i / 4) % channels) << "word " << i / 4;
    }
  }

  static bool Contains(const QPlainTextEdit* memo, const QString& text) {
    return memo->toPlainText().contains(text);
  }

  testing_support::ScratchDirectory scratch_;
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(MainWindowRun, GoThenStopWritesTheLogFile) {
  TMainForm form(platform::DefaultEnv());
  form.show();
  Select(form.LogFormatRadios, format::lfRaw);
  form.GoButton->click();
  EXPECT_EQ(form.Commands().State(), control::RunState::Running);
  for (QWidget* w : std::initializer_list<QWidget*>{form.DeviceCombo, form.RangeRadios, form.DifferentialCheck,
                                                    form.HzEdit, form.GoButton}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(form.StopButton->isEnabled());
  EXPECT_TRUE(form.ChEdit->isEnabled());
  EXPECT_TRUE(form.LogFormatRadios->isEnabled());
  EXPECT_TRUE(Contains(form.LogMemo, QStringLiteral("DMADataSize = 7800")));
  EXPECT_TRUE(Contains(form.LogMemo, QStringLiteral("Start/Stop = ")));

  ASSERT_TRUE(Until([] { return sim::WordsDelivered() >= 4 * 7680; }));
  // A picture of a running window for a person to look at.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.grab().save(QStringLiteral(UI_TEST_OUTPUT_DIR "/running.png")));
  form.StopButton->click();
  EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
  EXPECT_TRUE(form.GoButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  EXPECT_FALSE(sim::DmaStarted(0));
  // Stop returns once the run is done; its last depth may still be queued.
  form.ProcessMessages();
  EXPECT_EQ(form.DepthLabel->text(), QString());
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
}

TEST_F(MainWindowRun, ClosingDuringARunLeavesACompleteFile) {
  auto form = std::make_unique<TMainForm>(platform::DefaultEnv());
  form->show();
  Select(form->LogFormatRadios, format::lfRaw);
  form->DifferentialCheck->click();  // 8 channels become 4
  form->GoButton->click();
  ASSERT_EQ(form->Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until([] { return sim::WordsDelivered() >= 2 * 7680; }));
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->Commands().State(), control::RunState::Idle);
  form.reset();
  EXPECT_FALSE(sim::DmaStarted(0));
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1D", format::lfRaw), 4);
}

TEST_F(MainWindowRun, BacklogOf256HaltsTheRun) {
  // An unpaced board outruns the writer at once.
  sim::SetPaced(false);
  TMainForm form(platform::DefaultEnv());
  Select(form.LogFormatRadios, format::lfClearAll);
  form.GoButton->click();
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until([&] { return form.Commands().State() == control::RunState::Idle; }));
  const std::vector<QString> lines = Lines(form.LogMemo);
  const auto halt = std::find(lines.begin(), lines.end(), QString::fromStdString(kHaltLine1));
  ASSERT_NE(halt, lines.end());
  ASSERT_NE(halt + 1, lines.end());
  EXPECT_EQ(halt[1], QString::fromStdString(kHaltLine2));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), QString::fromStdString(kHaltLine1)), 1);
  EXPECT_TRUE(form.GoButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  EXPECT_FALSE(sim::DmaStarted(0));
  // After the run the writer's queue is empty.
  form.ProcessMessages();
  EXPECT_EQ(form.DepthLabel->text(), QString());
  EXPECT_EQ(LogFiles().size(), 1u);
}

// The number of lines (CR LF) of a text log, after checking it ends with one.
std::size_t WholeLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(text.ends_with("\r\n")) << file;
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

// A close that arrives while Stop waits for its run (queued when the Stop
// begins, handled by the Stop's own message processing) lets that Stop
// finish and then closes the window: for the operator's Stop and for the
// Stop of the backlog halt, with a real backlog draining.
TEST_F(MainWindowRun, ACloseDuringAStopLetsItFinishThenCloses) {
  for (const bool halt : {false, true}) {
    SCOPED_TRACE(halt ? "the backlog halt's Stop" : "the operator's Stop");
    sim::Reset();
    testing_support::ScratchDirectory::RemoveFiles();
    // Unpaced, a Clear All run outruns the writer at once and halts itself.
    sim::SetPaced(!halt);
    TTestForm form;
    form.RealCommands = true;
    form.show();
    Select(form.LogFormatRadios, halt ? format::lfClearAll : format::lfRaw);
    form.OnStop = [&form] { QMetaObject::invokeMethod(&form, [&form] { form.close(); }, Qt::QueuedConnection); };
    form.GoButton->click();
    ASSERT_EQ(form.Commands().State(), control::RunState::Running);
    if (halt) {
      ASSERT_TRUE(Until([&] { return form.StopClicks > 0; }));
    } else {
      ASSERT_TRUE(Until([] { return sim::WordsDelivered() >= 2 * 7680; }));
      form.StopButton->click();
    }
    EXPECT_EQ(form.StopClicks, 1);
    ASSERT_TRUE(Until([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
    EXPECT_FALSE(sim::DmaStarted(0));
    if (halt) {
      EXPECT_TRUE(Contains(form.LogMemo, QString::fromStdString(kHaltLine1)));
      EXPECT_EQ(WholeLines(OnlyLogFile("100000 Hz @ 1", format::lfClearAll)), 1 + sim::WordsDelivered());
    } else {
      ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
    }
  }
}

// A disk that fills up halts the run: the writer's error, the halt line,
// Stop pressed; the file ends with the last whole line written.
TEST_F(MainWindowRun, AFullDiskHaltsTheRunAndKeepsWholeLines) {
  testing_support::FaultEnv disk;
  disk.FailWriteAt(2 << 20, platform::DiskFullCode());  // about three Clear All blocks
  TMainForm form(disk);
  Select(form.LogFormatRadios, format::lfClearAll);
  form.HzEdit->setText(QStringLiteral("200000"));  // a pace the writer holds: no backlog halt first
  form.GoButton->click();
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until([&] { return form.Commands().State() == control::RunState::Idle; }));
  form.ProcessMessages();
  const std::vector<QString> lines = Lines(form.LogMemo);
  EXPECT_FALSE(Contains(form.LogMemo, QString::fromStdString(kHaltLine1)));
  const auto error = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& line) { return line.startsWith(QStringLiteral("Error 28 writing ")); });
  ASSERT_NE(error, lines.end());
  ASSERT_NE(error + 1, lines.end());
  EXPECT_EQ(error[1], QStringLiteral("Log file could not be written. Halting."));
  EXPECT_TRUE(form.GoButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  EXPECT_FALSE(sim::DmaStarted(0));
  std::vector<fs::path> files{fs::directory_iterator(dir_), fs::directory_iterator()};
  ASSERT_EQ(files.size(), 1u);
  EXPECT_GT(WholeLines(files[0]), 1u);
}

// At the highest rate the board can be set to the writer reports its queue
// hundreds of thousands of times a second. The operator's Escape, queued as
// a key press is, still reaches the window: the run stops (by it, or by the
// backlog halt should the disk have fallen behind first), and the window is
// left idle with a complete file.
TEST_F(MainWindowRun, EscapeStopsARunAtTheHighestRate) {
  TMainForm form(platform::DefaultEnv());
  form.show();
  Select(form.LogFormatRadios, format::lfRaw);
  form.HzEdit->setText(QStringLiteral("3e15"));
  form.GoButton->click();
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until([] { return sim::WordsDelivered() >= 64 * 7680; }));
  QCoreApplication::postEvent(form.ChEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(form.ChEdit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  ASSERT_TRUE(Until([&] { return form.Commands().State() == control::RunState::Idle; }));
  EXPECT_FALSE(sim::DmaStarted(0));
  // The run's last notifications come in by the window's own loop.
  ASSERT_TRUE(Until([&] { return Contains(form.LogMemo, QStringLiteral("Worker thread exiting")); }));
  EXPECT_EQ(form.DepthLabel->text(), QString());
  EXPECT_TRUE(form.GoButton->isEnabled());
  ExpectCompleteRawFile(OnlyLogFile("3E15 Hz @ 1", format::lfRaw), 8);
}

// The settings' checks are the commands' (tests/control/RunCommandsTest.cpp).
TEST_F(MainWindowRun, RefusedSettingShowsTheErrorBoxAndSendsNothing) {
  TTestForm form;
  form.RealCommands = true;
  sim::ClearCallRecord();
  form.ChEdit->setText(QStringLiteral("9"));
  form.GoButton->click();
  EXPECT_EQ(form.Errors, std::vector<QString>{QStringLiteral("Can't acquire 9 channels.")});
  EXPECT_EQ(form.Commands().State(), control::RunState::Idle);
  EXPECT_TRUE(form.GoButton->isEnabled());
  EXPECT_TRUE(form.DeviceCombo->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  EXPECT_TRUE(sim::CallRecord().empty());
  EXPECT_TRUE(form.LogMemo->toPlainText().isEmpty());
  EXPECT_TRUE(LogFiles().empty());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (test discovery at build time) needs no window system.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Board names are decoded in the locale's encoding and the tests give
  // them in UTF-8: run under a UTF-8 locale (QApplication takes the
  // environment's).
  if (std::setlocale(LC_ALL, "") == nullptr || std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) {
    qputenv("LC_ALL", "C.UTF-8");
  }
  QApplication app(argc, argv);
  ConfigureApplication();
  return RUN_ALL_TESTS();
}
