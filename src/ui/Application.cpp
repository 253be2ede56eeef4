#include "ui/Application.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/MainIcon.h"

void ConfigureApplication() {
  // The layout places every control at fixed pixel sizes meant for classic
  // control metrics (a 21-pixel list under a group caption in a 38-pixel
  // group box, 21-pixel fields, 13-pixel radio rows). Qt's built-in classic
  // style keeps those metrics on every desktop; the default style's taller
  // controls would be clipped.
  if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
  QApplication::setWindowIcon(MainIcon());
}
