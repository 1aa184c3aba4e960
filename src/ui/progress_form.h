// SPDX-License-Identifier: GPL-3.0-or-later
// The small window with one progress bar that the batch commands show while
// they work. It is made once at start-up, hidden between batches, and the
// user cannot close it: only the batch that showed it may.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

class QProgressBar;

namespace tessellon {
class LanguageList;
}

namespace tessellon::ui {

class ProgressForm : public QWidget {
  Q_OBJECT

 public:
  // Applies line 70 of the language file, when it has one, to the caption.
  explicit ProgressForm(const LanguageList& language, QWidget* parent = nullptr);

  QProgressBar* progressBar() const { return progressBar_; }

  // The close permission: 0 refuses every close, 1 lets exactly one through.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Moves the bar, 0 to 100.
  void SetPosition(int percent);
  // Places the window over the middle of `window`.
  void CentreOn(const QWidget& window);

  // Decides a close request: refused while Tag is 0; with Tag 1 it goes
  // through once and Tag returns to 0.
  void FormCloseQuery(bool& canClose);

 signals:
  // Every position a batch sets, a repeated one included.
  void PositionSet(int percent);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(const LanguageList& language);

  QProgressBar* progressBar_ = nullptr;
  int tag_ = 0;
};

// How a batch uses the progress window, as one object: while it lives the main
// window takes no input and the progress window is shown; however the batch
// ends, an error included, the progress window closes and the main window is
// enabled again.
class ProgressSession {
 public:
  // Disables the main window and shows the progress window at 0.
  ProgressSession(QWidget& mainWindow, ProgressForm& progress);
  // Lets the progress window close, closes it, enables the main window and
  // gives it back the activation and the focus it had.
  ~ProgressSession();
  ProgressSession(const ProgressSession&) = delete;
  ProgressSession& operator=(const ProgressSession&) = delete;

  // After each item: the new position, then one round of pending events, so
  // that both windows repaint while the batch runs.
  void Step(std::uint32_t percent);

 private:
  QWidget& mainWindow_;
  ProgressForm& progress_;
  bool wasActive_;
  QPointer<QWidget> focus_;
};

}  // namespace tessellon::ui
