/*
 * Prepares an exception's message for display and shows text in a critical message box.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>

#include "ui/Application.h"

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::WindowModal);
  // Runs a nested event loop, so posted events are still handled meanwhile.
  box.exec();
}
