// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: lays out the user guide (HTML, UTF-8) with QTextDocument and
// prints it to a PDF with QPdfWriter. Pages are A4 with numbers at the foot;
// the 2 cm margins are the ones QTextDocument::print() adds itself.
// The guide may show the emblem as <img src="emblem.png">.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

#include "emblem/emblem.h"

int main(int argc, char** argv) {
  // Fonts need a GUI application, never a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_help <guide.html> <output.pdf>\n");
    return 2;
  }
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "render_help: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString html = QString::fromUtf8(source.readAll());

  QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
  writer.setResolution(300);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  writer.setTitle(QStringLiteral("Tessellon: руководство пользователя"));
  writer.setCreator(QStringLiteral("Tessellon"));

  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("emblem.png")),
                       tessellon::DrawEmblem(96));
  document.setHtml(html);
  document.print(&writer);
  // QPdfWriter reports no write error; an empty file means the path failed.
  if (QFile(QString::fromLocal8Bit(argv[2])).size() == 0) {
    std::fprintf(stderr, "render_help: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
