// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the pictures of the sample list: patterns, gradients and text, each
// 120 x 112, written as PNG files into the folder named by the first argument.
// Prints one line per picture: the game name, a tab, the file name.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a table of drawing functions in order, giving each a painter over a fresh black image. The
// functions only paint; main owns the image, saves it and then reports it. They share nothing but
// the two size constants, so a picture depends on no other. The application object must exist
// before any drawing, because text needs Qt's fonts.
constexpr int kWidth = 120;
constexpr int kHeight = 112;

struct Sample {
  const char* name;
  const char* file;
  std::function<void(QPainter&)> draw;
};

void Checkerboard(QPainter& painter) {
  for (int y = 0; y < kHeight; y += 8) {
    for (int x = 0; x < kWidth; x += 8) {
      // x and y are multiples of 8, so this is the parity of column plus row: (0, 0) is dark, (8,
      // 0) gives 1 and is light.
      const bool dark = ((x + y) / 8) % 2 == 0;
      painter.fillRect(x, y, 8, 8, dark ? QColor(30, 40, 90) : QColor(240, 200, 60));
    }
  }
}

void Sunset(QPainter& painter) {
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0.0, QColor(20, 20, 80));
  sky.setColorAt(0.55, QColor(250, 120, 60));
  sky.setColorAt(1.0, QColor(255, 230, 120));
  painter.fillRect(0, 0, kWidth, kHeight, sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 250, 200));
  painter.drawEllipse(QPointF(60, 78), 18, 18);
  painter.setBrush(QColor(30, 20, 40));
  // Painted last so that it hides the sun below y = 86; the disc reaches from 60 to 96.
  painter.drawRect(0, 86, kWidth, kHeight - 86);
}

void Rings(QPainter& painter) {
  painter.fillRect(0, 0, kWidth, kHeight, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  // Largest disc first, since each smaller one covers the middle of the last and leaves a ring.
  for (int r = 56; r > 0; r -= 7) {
    painter.setBrush(QColor::fromHsv((r * 6) % 360, 200, 240));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(60, 56), r, r);
  }
}

void Title(QPainter& painter) {
  QRadialGradient glow(60, 56, 80);
  glow.setColorAt(0, QColor(60, 120, 200));
  glow.setColorAt(1, QColor(10, 20, 50));
  painter.fillRect(0, 0, kWidth, kHeight, glow);
  QFont font;
  font.setPixelSize(18);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter, "TESSELLON\nsample");
}

void Plasma(QPainter& painter) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double v = std::sin(x / 9.0) + std::sin(y / 7.0) + std::sin((x + y) / 13.0);
      // v lies between -3 and 3, giving 0 to 360; the remainder turns 360 into 0, as fromHsv
      // accepts hues only up to 359.
      const int hue = static_cast<int>((v + 3) * 60) % 360;
      image.setPixelColor(x, y, QColor::fromHsv(hue, 220, 230));
    }
  }
  painter.drawImage(0, 0, image);
}

void Stripes(QPainter& painter) {
  // Each line slants left by kHeight, so starts beyond the right edge are needed to fill the lower
  // right corner.
  for (int i = 0; i < kWidth + kHeight; i += 10) {
    painter.setPen(QPen(QColor::fromHsv((i * 3) % 360, 180, 220), 6));
    painter.drawLine(i, 0, i - kHeight, kHeight);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_samples FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<Sample> samples = {
      {"Checkerboard", "checkerboard.png", Checkerboard},
      {"Sunset Run", "sunset.png", Sunset},
      {"Rainbow Rings", "rings.png", Rings},
      {"Tessellon Sample", "title.png", Title},
      {"Plasma Quest", "plasma.png", Plasma},
      {"Stripe Racer", "stripes.png", Stripes},
  };
  for (const Sample& sample : samples) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and Stripes leaves gaps where this black shows.
    image.fill(Qt::black);
    QPainter painter(&image);
    sample.draw(painter);
    // Finishes painting before the image is saved.
    painter.end();
    const std::string path = folder + "/" + sample.file;
    if (!image.save(QString::fromStdString(path), "PNG")) {
      std::fprintf(stderr, "draw_samples: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\t%s\n", sample.name, sample.file);
  }
  return 0;
}
