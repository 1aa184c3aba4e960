// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/progress_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QProgressBar>
#include <QWindow>

#include "language/language_slots.h"

namespace tessellon::ui {

namespace {

constexpr int kClientWidth = 441;
constexpr int kClientHeight = 33;
constexpr int kFontPixels = 11;
const QRect kBarPlace(8, 8, 425, 16);

}  // namespace

ProgressForm::ProgressForm(const LanguageList& language, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProgressForm"));
  // A title bar without a close box or system menu, and a fixed size.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(kClientWidth, kClientHeight);
  // Disabling the main window does not stop the window manager from closing
  // it; a modal progress window does, so no command, Exit included, can start
  // while a batch runs. Showing it still returns at once.
  setWindowModality(Qt::ApplicationModal);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(kFontPixels);
  setFont(font);
  setWindowTitle(RussianDefault(kProgressCaptionSlot));

  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("ProgressBar"));
  progressBar_->setGeometry(kBarPlace);
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);

  FormCreate(language);
}

void ProgressForm::FormCreate(const LanguageList& language) {
  ApplyCaptionSlots(language, kProgressCaptionSlot, kProgressCaptionSlot,
                    [this](const CaptionSlot&, const QString& text) { setWindowTitle(text); });
}

void ProgressForm::SetPosition(int percent) {
  progressBar_->setValue(percent);
  emit PositionSet(percent);
}

void ProgressForm::CentreOn(const QWidget& window) {
  // Client areas, so that frames of any width do not shift it.
  QRect place = geometry();
  place.moveCenter(window.geometry().center());
  setGeometry(place);
}

void ProgressForm::FormCloseQuery(bool& canClose) {
  switch (tag_) {
    case 0:
      canClose = false;
      break;
    case 1:
      canClose = true;
      tag_ = 0;
      break;
    default:
      break;
  }
}

void ProgressForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  // An accepted close only hides the window; it lives for the whole run.
  if (canClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

ProgressSession::ProgressSession(QWidget& mainWindow, ProgressForm& progress)
    : mainWindow_(mainWindow),
      progress_(progress),
      wasActive_(mainWindow.isActiveWindow()),
      focus_(mainWindow.focusWidget()) {
  mainWindow_.setEnabled(false);
  progress_.CentreOn(mainWindow_);
  // Kept above the main window by the window manager.
  progress_.winId();
  if (progress_.windowHandle() != nullptr && mainWindow_.windowHandle() != nullptr) {
    progress_.windowHandle()->setTransientParent(mainWindow_.windowHandle());
  }
  progress_.show();
  progress_.raise();
  progress_.activateWindow();
  progress_.SetPosition(0);
}

ProgressSession::~ProgressSession() {
  progress_.SetTag(1);
  progress_.close();
  mainWindow_.setEnabled(true);
  // Enabling alone leaves the window inactive, and its menu shortcuts dead
  // until the user clicks it: give back the activation and the focus it had.
  if (wasActive_) {
    mainWindow_.activateWindow();
    mainWindow_.raise();
  }
  if (focus_ != nullptr) focus_->setFocus(Qt::OtherFocusReason);
}

void ProgressSession::Step(std::uint32_t percent) {
  progress_.SetPosition(static_cast<int>(percent));
  QCoreApplication::processEvents();
}

}  // namespace tessellon::ui
