// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's picture: a fixed-size label that reports double-clicks, and
// the same picture enlarged beside it.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

namespace tessellon::ui {

class PictureBox : public QLabel {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr) : QLabel(parent) {}

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};

// The whole-number zoom at which a `picture` fits into `room`; 0 when even
// twice its size does not fit, since a copy at 1:1 beside the 1:1 view
// would only repeat it.
inline int LargeZoom(const QSize& room, const QSize& picture) {
  if (picture.isEmpty()) return 0;
  const int zoom = std::min(room.width() / picture.width(), room.height() / picture.height());
  return zoom >= 2 ? zoom : 0;
}

// The picture as large as the room allows at a whole-number zoom, each pixel
// a sharp square (no smoothing), centred.
class ZoomedPicture : public QWidget {
  Q_OBJECT

 public:
  explicit ZoomedPicture(QWidget* parent = nullptr) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void SetPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
  }
  int Zoom() const { return LargeZoom(size(), pixmap_.size()); }
  // The rectangle the picture covers; empty when it is not shown.
  QRect PictureRect() const {
    const int zoom = Zoom();
    if (zoom == 0) return {};
    const QSize shown = pixmap_.size() * zoom;
    return {QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
  }
  // Asks for no more than the 1:1 size, so the splitter shares the window's
  // growth between the list and the panel instead of filling this first.
  QSize sizeHint() const override { return pixmap_.isNull() ? QSize(120, 112) : pixmap_.size(); }
  QSize minimumSizeHint() const override { return {0, 0}; }

 signals:
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent*) override {
    const QRect target = PictureRect();
    if (target.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(target, pixmap_);
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }

 private:
  QPixmap pixmap_;
};

}  // namespace tessellon::ui
