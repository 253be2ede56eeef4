// The logger with a run going, for the tests of what a quit signal does:
// main()'s start-up and main loop (RunMainWindow, signal handling
// included), with Go pressed for a Clear All run on the simulated board as
// the loop starts. Standard output: "running" once the board has delivered
// two buffers; at the end "delivered <words>" and the run log.
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <string>

#include "control/RunCommands.h"
#include "format/LogFormat.h"
#include "sim/SimControl.h"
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ConfigureApplication();
  TMainForm form(platform::DefaultEnv());
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &form, [&watch] {
    if (sim::WordsDelivered() < kRunningWords) return;
    watch.stop();
    Print("running\n");
  });
  QTimer::singleShot(0, &form, [&form, &watch] {
    QRadioButton* clearAll = FormatButton(form, format::lfClearAll);
    if (clearAll == nullptr) {
      Print("no Clear All button\n");
      QCoreApplication::exit(3);
      return;
    }
    clearAll->click();
    form.GoButton->click();
    if (form.Commands().State() != control::RunState::Running) {
      Print("the run did not start\n");
      QCoreApplication::exit(3);
      return;
    }
    watch.start(5);
  });
  const int code = RunMainWindow(form);
  form.ProcessMessages();  // the run's last lines
  Print("delivered " + std::to_string(sim::WordsDelivered()) + "\n");
  Print(form.LogMemo->toPlainText().toStdString() + "\n");
  return code;
}
