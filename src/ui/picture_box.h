// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's picture: a fixed-size label that reports double-clicks.
#pragma once

#include <QLabel>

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

}  // namespace tessellon::ui
