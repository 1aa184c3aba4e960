// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/speed_button.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tessellon::ui {

namespace {
constexpr int kIconLeft = 8;
constexpr int kCaptionGap = 8;
constexpr int kIconSize = 16;
}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  // Tab reaches it and Space presses it; a click leaves the focus where it
  // was, so the list keeps its arrow keys and the name box its text.
  setFocusPolicy(Qt::TabFocus);
  setAutoRaise(true);
  setIconSize(QSize(kIconSize, kIconSize));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);

  // The frame shows only while the mouse is over the button or it is pressed,
  // like any auto-raised tool button.
  if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On)) {
    if (option.state & QStyle::State_Enabled)
      painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
  }
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(2, 2, -2, -2);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
  const int shift = (option.state & QStyle::State_Sunken) ? 1 : 0;
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatio(), mode);
  const int iconTop = (height() - iconSize().height()) / 2 + shift;

  if (text().isEmpty()) {
    const int iconLeft = (width() - iconSize().width()) / 2 + shift;
    painter.drawPixmap(iconLeft, iconTop, pixmap);
    return;
  }
  painter.drawPixmap(kIconLeft + shift, iconTop, pixmap);
  const int textLeft = kIconLeft + iconSize().width() + kCaptionGap + shift;
  const QRect textRect(textLeft, shift, width() - textLeft, height());
  painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                       QPalette::ButtonText);
}

}  // namespace tessellon::ui
