// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notice_banner.h"

#include <QBoxLayout>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace tessellon::ui {

namespace {

// Lines the banner shows before it scrolls: enough for a summary's counts,
// little enough to leave the list in sight on a small screen.
constexpr int kShownLines = 4;

QColor Mixed(const QColor& base, const QColor& accent, double share) {
  return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - share) + accent.redF() * share),
                          static_cast<float>(base.greenF() * (1 - share) + accent.greenF() * share),
                          static_cast<float>(base.blueF() * (1 - share) + accent.blueF() * share));
}

}  // namespace

NoticeBanner::NoticeBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NoticeBanner"));
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("NoticePanel"));
  panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
  panel_->setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  // The window's margins, so that the banner lines up with the panels below.
  outer->setContentsMargins(8, 8, 6, 0);
  outer->addWidget(panel_);
  icon_ = new QLabel(panel_);
  icon_->setAlignment(Qt::AlignTop);
  text_ = new QLabel(panel_);
  text_->setObjectName(QStringLiteral("NoticeText"));
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  // Names in a summary can be copied out of it.
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_ = new QScrollArea(panel_);
  scroll_->setObjectName(QStringLiteral("NoticeScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(text_);
  scroll_->viewport()->setAutoFillBackground(false);
  text_->setAutoFillBackground(false);
  close_ = new QToolButton(panel_);
  close_->setObjectName(QStringLiteral("NoticeClose"));
  close_->setAutoRaise(true);
  close_->setIcon(QIcon::fromTheme(QStringLiteral("window-close"),
                                   style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
  close_->setAccessibleName(QStringLiteral("×"));
  connect(close_, &QToolButton::clicked, this, &QWidget::hide);

  auto* layout = new QHBoxLayout(panel_);
  layout->setContentsMargins(8, 4, 4, 4);
  layout->addWidget(icon_, 0, Qt::AlignTop);
  layout->addWidget(scroll_, 1);
  layout->addWidget(close_, 0, Qt::AlignTop);
  hide();
  Restyle();
}

void NoticeBanner::Show(NoticeKind kind, const QString& text) {
  kind_ = kind;
  text_->setText(text);
  Restyle();
  scroll_->verticalScrollBar()->setValue(0);
  show();
}

void NoticeBanner::Append(NoticeKind kind, const QString& text) {
  if (isHidden() || text_->text().isEmpty()) {
    Show(kind, text);
    return;
  }
  if (kind == NoticeKind::Warning) kind_ = kind;
  text_->setText(text_->text() + QStringLiteral("\n\n") + text);
  Restyle();
}

QString NoticeBanner::Text() const { return text_->text(); }

void NoticeBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitHeight();
}

void NoticeBanner::FitHeight() {
  // As tall as the notice, up to a few lines; the rest scrolls.
  const QFontMetrics metrics(text_->font());
  // The text's width from the banner's own, which is current when it is
  // resized; its children are laid out only afterwards.
  const int beside = icon_->sizeHint().width() + close_->sizeHint().width() + 48;
  const int width = std::max(this->width() - beside, 100);
  const int wanted =
      metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text_->text()).height();
  scroll_->setFixedHeight(
      std::min(std::max(wanted, metrics.lineSpacing()), metrics.lineSpacing() * kShownLines + 4));
}

void NoticeBanner::Restyle() {
  const bool warning = kind_ == NoticeKind::Warning;
  const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  const QIcon icon =
      warning ? QIcon::fromTheme(QStringLiteral("dialog-warning"),
                                 style()->standardIcon(QStyle::SP_MessageBoxWarning))
              : QIcon::fromTheme(QStringLiteral("dialog-information"),
                                 style()->standardIcon(QStyle::SP_MessageBoxInformation));
  icon_->setPixmap(icon.pixmap(side, side));
  // A tint of the window's own colour: amber for a warning, the selection
  // colour for the rest, light or dark as the desktop is.
  const QPalette window = parentWidget() != nullptr ? parentWidget()->palette() : palette();
  const QColor accent = warning ? QColor(230, 160, 0) : window.color(QPalette::Highlight);
  QPalette colours = panel_->palette();
  colours.setColor(QPalette::Window, Mixed(window.color(QPalette::Window), accent, 0.18));
  colours.setColor(QPalette::WindowText, window.color(QPalette::WindowText));
  panel_->setPalette(colours);
  FitHeight();
}

}  // namespace tessellon::ui
