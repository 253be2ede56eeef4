#include "ui/qt/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "ui/common/ErrorBoxRules.h"
#include "ui/qt/MainIcon.h"
#include "ui/qt/QuitSignals.h"

void ConfigureApplication() {
  // The layout places every control at fixed pixel sizes meant for classic
  // control metrics (a 21-pixel list under a group caption in a 38-pixel
  // group box, 21-pixel fields, 13-pixel radio rows). Qt's built-in classic
  // style keeps those metrics on every desktop; the default style's taller
  // controls would be clipped.
  if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
  QApplication::setWindowIcon(MainIcon());
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QString title = QString::fromStdString(ui::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
  if (title.isEmpty()) title = QCoreApplication::applicationName();
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
}

int RunMainWindow(QWidget& window, std::function<void()> onQuitRequest) {
  const TQuitSignals quitSignals(window, std::move(onQuitRequest));
  window.show();
  return QApplication::exec();
}
