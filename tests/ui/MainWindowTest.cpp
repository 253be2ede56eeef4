#include "ui/qt/MainUnit.h"

#include "QtWindowDriver.h"
#include "common/RunChecks.h"

#include <langinfo.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QWindow>

#include <algorithm>
#include <chrono>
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
#include "logging/AbandonedSyncs.h"
#include "logging/Notifications.h"
#include "sim/SimControl.h"
#include "support/ScratchDirectory.h"
#include "platform/FileError.h"
#include "support/FaultEnv.h"
#include "support/HangRelease.h"
#include "support/PollUntil.h"
#include "support/SystemWording.h"
#include "ui/qt/Application.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;

using window_tests::Items;
using window_tests::TTestForm;

// Only guards against a hang; the conditions waited for come much sooner.
constexpr int kHangGuardMs = 60'000;

std::vector<QString> Lines(const QPlainTextEdit* memo) {
  std::vector<QString> lines;
  for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) lines.push_back(line);
  return lines;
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

// ------------------------------------------------------------------ error box

TEST_F(MainWindowTest, ErrorBoxIsAModalCriticalBoxWithOneOkButton) {
  // The title is the executable's file name, whatever name the application
  // object was given.
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("another name"));
  const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationName(name); });
  TTestForm form;
  form.RealErrorBox = true;
  form.show();
  form.Recorded.OnGo = [] { throw std::runtime_error("Stop failed"); };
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

TEST_F(MainWindowTest, AccessKeysPressTheButtons) {
  TTestForm form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kHangGuardMs));
  // An access key animates the press, so the click comes a moment later.
  QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Recorded.GoClicks == 1; }, kHangGuardMs));
  form.EnableSettings(false);
  form.EnableStop(true);
  QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Recorded.StopClicks == 1; }, kHangGuardMs));
  EXPECT_EQ(form.Recorded.GoClicks, 1);
}

// ------------------------------------------------------------ initial state

// What the shared test (common/WindowTest.cpp) cannot ask of both faces:
// the font, the kinds of widget and their settings.
TEST_F(MainWindowTest, ControlsAreTheDesignedWidgets) {
  TTestForm form;
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.ChEdit->font().pixelSize(), 11);
  EXPECT_FALSE(form.DeviceCombo->isEditable());
  for (QLabel* label : {form.Label3, form.Label1, form.DepthLabel}) {
    EXPECT_EQ(label->alignment(), Qt::AlignCenter) << label->objectName().toStdString();
  }
  EXPECT_TRUE(form.GoButton->isDefault());
  EXPECT_FALSE(form.LogMemo->isReadOnly());
  EXPECT_EQ(form.LogMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form.LogMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The panels of the layout, in their containers, and the board list in its
// group; the controls' places in the window are the shared test's.
TEST_F(MainWindowTest, PanelsAndTheBoardListAt96Dpi) {
  TTestForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kHangGuardMs));
  EXPECT_EQ(form.size(), QSize(446, 532));
  const struct {
    QWidget* widget;
    QRect geometry;  // in its container
  } expected[] = {
      {form.ControlPanel, {152, 0, 294, 532}}, {form.GroupBox1, {0, 0, 294, 38}},
      {form.Panel3, {0, 150, 294, 96}},        {form.Panel2, {0, 334, 294, 51}},
      {form.ChEdit, {8, 35, 278, 21}},         {form.GoButton, {6, 6, 120, 24}},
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

  static bool Contains(const QPlainTextEdit* memo, const QString& text) {
    return memo->toPlainText().contains(text);
  }

  testing_support::ScratchDirectory scratch_;
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(MainWindowRun, AFullDiskHaltsTheRunAndKeepsWholeLines) {
  testing_support::FaultEnv disk;
  disk.FailWriteAt(2 << 20, testing_support::DiskFullCode());  // about three Clear All blocks
  TMainForm form(disk);
  Select(form.LogFormatRadios, format::lfClearAll);
  form.HzEdit->setText(QStringLiteral("200000"));  // a pace the writer holds: no backlog halt first
  form.GoButton->click();
  ASSERT_EQ(form.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(Until([&] { return form.Commands().State() == control::RunState::Idle; }));
  form.ProcessMessages();
  const std::vector<QString> lines = Lines(form.LogMemo);
  EXPECT_FALSE(Contains(form.LogMemo, QString::fromStdString(window_tests::kHaltLine1)));
  const auto error = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& line) { return line.startsWith(QStringLiteral("Error 28 writing ")); });
  ASSERT_NE(error, lines.end());
  ASSERT_NE(error + 1, lines.end());
  EXPECT_EQ(error[1], QStringLiteral("Log file could not be written. Halting."));
  EXPECT_TRUE(form.GoButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  EXPECT_FALSE(sim::DmaStarted(0));
  const std::vector<fs::path> files = window_tests::LogFiles(dir_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_GT(window_tests::WholeLines(files[0]), 1u);
}

// The close box pressed again while the window's own close waits on a
// disk whose sync hangs (Qt drops a close request for a window already
// closing, before closeEvent): the wait for the disk ends, the loss at
// risk is told and the window closes, every word delivered in the file.
TEST_F(MainWindowRun, TheCloseBoxAgainWhileClosingWaitsOnAStalledDiskEndsTheWait) {
  using namespace std::chrono_literals;
  testing_support::FaultEnv disk;
  const testing_support::HangRelease hang([&disk] { disk.ReleaseSyncs(); });
  {
    TTestForm form(disk, {.SyncInterval = 1ms, .UnsyncedBound = 1h, .WatchPeriod = 1ms, .EndWaitTold = 20ms});
    form.Recorded.RealCommands = true;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kHangGuardMs));
    Select(form.LogFormatRadios, format::lfRaw);
    form.Recorded.OnLogLine = [&form](const std::string& line) {
      if (!line.starts_with("Ending the run waits for the disk: ")) return;
      // As the window system delivers the close box's request.
      QCloseEvent request;
      QCoreApplication::sendEvent(form.windowHandle(), &request);
    };
    // From the first sync on: whenever the close comes, some of the file waits.
    disk.HoldSyncs();
    form.GoButton->click();
    ASSERT_EQ(form.Commands().State(), control::RunState::Running);
    ASSERT_TRUE(Until([] { return sim::WordsDelivered() >= 2 * 7680; }));
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Contains(form.LogMemo, QStringLiteral("The wait for the disk was given up after ")));
  }
  window_tests::ExpectCompleteRawFile(window_tests::OnlyLogFile(dir_, "100000 Hz @ 1", format::lfRaw), 8);
  disk.ReleaseSyncs();
  EXPECT_TRUE(testing_support::PollUntil([] { return logging::ReleaseEndedSyncs() == 0; }));
}

}  // namespace

window_tests::Face window_tests::TheFace() { return {"Qt", &window_tests::MakeQtWindow, &window_tests::MakeQtWindowOn}; }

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
