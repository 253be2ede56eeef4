// logview: shows a logger recording as traces per channel.
//   logview [FILE]

#include <QApplication>

#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/Process.h"
#include "viewer/qt/ViewerWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("logview");
  viewer::ViewerWindow window(platform::DefaultEnv());
  window.show();
  // The name as given, not as Qt decodes it: one that is not UTF-8 opens too.
  const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  if (!arguments.empty()) window.OpenSystemPath(arguments.front());
  return QApplication::exec();
}
