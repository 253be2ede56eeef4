// export_icons: writes the program's icon, drawn by the same code the window
// uses, as PNG files for the desktop's icon theme.
//
//   export_icons DIR SIZE...
//
// writes DIR/<SIZE>x<SIZE>/apps/logger.png for every SIZE. The drawing only
// paints paths into a QImage, which needs no application object and no
// display, so the build runs this anywhere.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/qt/MainIcon.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "export_icons: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: export_icons DIR SIZE...");
  const QString root = QString::fromLocal8Bit(argv[1]);
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || size < 1 || size > 1024) return Fail(std::string("invalid size \"") + argv[i] + "\"");
    sizes.push_back(size);
  }
  for (const int size : sizes) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root, QString::number(size));
    if (!QDir().mkpath(folder)) return Fail("cannot create " + folder.toStdString());
    const QString file = folder + QStringLiteral("/logger.png");
    if (!DrawMainIcon(size).save(file, "PNG")) return Fail("cannot write " + file.toStdString());
  }
  return 0;
}
