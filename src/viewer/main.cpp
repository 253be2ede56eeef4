// logview: shows a logger recording as traces per channel.
//   logview [FILE]

#include <QApplication>
#include <QStringList>

#include "viewer/ViewerWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("logview");
  viewer::ViewerWindow window;
  window.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) window.OpenFile(arguments.at(1));
  return QApplication::exec();
}
