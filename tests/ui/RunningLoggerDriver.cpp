// The logger with a run going, for the tests of what a quit signal does:
// main()'s start-up and main loop (RunMainWindow, signal handling
// included), with Go pressed for a Clear All run on the simulated board as
// the loop starts. Standard output: "running" once the board has delivered
// two buffers; at the end "delivered <words>" and the run log.
//
// With --stalled-disk the run's file is on a test disk whose syncs all
// hang, the end's wait on it is told after 20 ms, and each run-log line is
// also written out as it comes. With --raw the run is Raw, whose file a
// kill cannot leave ending inside a word (the system writes whole pages).
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/RunCommands.h"
#include "format/LogFormat.h"
#include "logging/AbandonedSyncs.h"
#include "sim/SimControl.h"
#include "support/FaultEnv.h"
#include "support/PollUntil.h"
#include "ui/qt/Application.h"
#include "ui/qt/MainUnit.h"

namespace {

constexpr std::uint64_t kRunningWords = 2 * 7680;

void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// The log format's radio button: the format's index counts the group's
// radio buttons in their column.
QRadioButton* FormatButton(TMainForm& form, int format) {
  QLayout* column = form.LogFormatRadios->layout();
  for (int i = 0, radios = 0; i < column->count(); ++i) {
    if (auto* button = qobject_cast<QRadioButton*>(column->itemAt(i)->widget())) {
      if (radios++ == format) return button;
    }
  }
  return nullptr;
}

// The window, its run-log lines written out as they come.
class TEchoingForm final : public TMainForm {
 public:
  using TMainForm::TMainForm;
  void AppendLog(const std::string& line) override {
    TMainForm::AppendLog(line);
    Print("line: " + line + "\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  const bool stalledDisk = argc > 1 && std::strcmp(argv[1], "--stalled-disk") == 0;
  const int runFormat = argc > 1 && std::strcmp(argv[1], "--raw") == 0 ? format::lfRaw : format::lfClearAll;
  QApplication app(argc, argv);
  ConfigureApplication();
  testing_support::FaultEnv disk;
  std::unique_ptr<TMainForm> made;
  if (stalledDisk) {
    disk.HoldSyncs();
    made = std::make_unique<TEchoingForm>(
        disk, logging::TDiskTimings{.SyncInterval = 1ms, .UnsyncedBound = 1h, .WatchPeriod = 1ms, .EndWaitTold = 20ms});
  } else {
    made = std::make_unique<TMainForm>(platform::DefaultEnv());
  }
  TMainForm& form = *made;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &form, [&watch] {
    if (sim::WordsDelivered() < kRunningWords) return;
    watch.stop();
    Print("running\n");
  });
  QTimer::singleShot(0, &form, [&form, &watch, runFormat] {
    QRadioButton* formatButton = FormatButton(form, runFormat);
    if (formatButton == nullptr) {
      Print("no button for format " + std::to_string(runFormat) + "\n");
      QCoreApplication::exit(3);
      return;
    }
    formatButton->click();
    form.GoButton->click();
    if (form.Commands().State() != control::RunState::Running) {
      Print("the run did not start\n");
      QCoreApplication::exit(3);
      return;
    }
    watch.start(5);
  });
  const int code = RunMainWindow(form, [&form] { form.EndingOnRequest(); });
  form.ProcessMessages();  // the run's last lines
  Print("delivered " + std::to_string(sim::WordsDelivered()) + "\n");
  Print(form.LogMemo->toPlainText().toStdString() + "\n");
  // A sync given up on still uses the test disk: it ends before the disk goes.
  disk.ReleaseSyncs();
  if (!testing_support::PollUntil([] { return logging::ReleaseEndedSyncs() == 0; })) return 4;
  return code;
}
