// SPDX-License-Identifier: GPL-3.0-or-later
// A banner across the top of the window for what the user is told but need
// not answer (a picture cut to size, a file another program changed, what
// an import or an export passed over): it leaves the window usable, stays
// until closed or replaced, and scrolls when the notice is long. Questions
// keep their modal boxes.
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tessellon::ui {

enum class NoticeKind { Information, Warning };

// The banner with the window's margins around it; hidden while it has
// nothing to say.
class NoticeBanner : public QWidget {
  Q_OBJECT

 public:
  explicit NoticeBanner(QWidget* parent = nullptr);

  // Shows `text` in place of what the banner said.
  void Show(NoticeKind kind, const QString& text);
  // Adds `text` under what the banner says; a warning makes it one.
  void Append(NoticeKind kind, const QString& text);

  NoticeKind Kind() const { return kind_; }
  QString Text() const;
  QToolButton* closeButton() const { return close_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The banner's colours from the window's palette, so that a dark desktop
  // gets a dark banner.
  void Restyle();
  void FitHeight();

  NoticeKind kind_ = NoticeKind::Information;
  QFrame* panel_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace tessellon::ui
