// SPDX-License-Identifier: GPL-3.0-or-later
// A flat button that Tab reaches (it shows a focus frame then): its icon stands 8 pixels
// from the left edge and its caption 8 pixels after the icon; without a
// caption the icon is centred.
#pragma once

#include <QToolButton>

namespace tessellon::ui {

class SpeedButton : public QToolButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessellon::ui
