/*
 * Shows a critical message box and blocks in a nested event loop until dismissed.
 */
#include "ui/qt/ErrorBox.h"

#include <QMessageBox>

#include "ui/qt/Application.h"

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
}
