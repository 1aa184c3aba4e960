// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: writes the emblem as PNG files, one per size given, named
// tessellon-<size>.png in the output folder.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "emblem/emblem.h"

int main(int argc, char** argv) {
  // Fonts and painting need a GUI application, never a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_emblem <output folder> <size>...\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "render_emblem: cannot create %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = QByteArray(argv[i]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "render_emblem: bad size %s\n", argv[i]);
      return 2;
    }
    const QString path = folder.filePath(QStringLiteral("tessellon-%1.png").arg(size));
    if (!tessellon::DrawEmblem(size).save(path, "PNG")) {
      std::fprintf(stderr, "render_emblem: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
