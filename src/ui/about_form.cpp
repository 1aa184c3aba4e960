// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_form.h"

#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "emblem/emblem.h"
#include "language/language_slots.h"

namespace tessellon::ui {

namespace {

// Builds a small fixed-size dialog in code, every child placed by pixel coordinates, and runs it
// modally. The constructor makes the widgets with their built-in Russian texts and then calls
// FormCreate, which lets the language list replace some of them and fits the description's height
// to the final text. NAboutClick opens the form and a click on the button closes it.
constexpr int kClientWidth = 428;
constexpr int kClientHeight = 142;
constexpr int kFontPixels = 11;
constexpr int kTitleFontPixels = 13;
constexpr int kEmblemSize = 48;
constexpr int kTextLabelHeight = 39;

// The window's three texts, in slot order.
constexpr int kTitleSlot = kAboutCaptionFirst;
constexpr int kTextSlot = kAboutCaptionFirst + 1;
constexpr int kCloseSlot = kAboutCaptionLast;

}  // namespace

AboutForm::AboutForm(const LanguageList& language, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutForm"));
  // A title bar without a close box or system menu, and a fixed size.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(kClientWidth, kClientHeight);
  setModal(true);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(kFontPixels);
  setFont(font);
  setWindowTitle(RussianDefault(kTitleSlot));

  // A plain white rectangle with a black line frames the emblem.
  auto* shape = new QFrame(this);
  shape->setObjectName(QStringLiteral("Shape"));
  shape->setGeometry(8, 8, 65, 65);
  shape->setFrameStyle(QFrame::Box | QFrame::Plain);
  shape->setLineWidth(1);
  QPalette shapeColours = shape->palette();
  shapeColours.setColor(QPalette::Window, Qt::white);
  shapeColours.setColor(QPalette::WindowText, Qt::black);
  shape->setPalette(shapeColours);
  shape->setAutoFillBackground(true);

  auto* emblem = new QLabel(this);
  emblem->setObjectName(QStringLiteral("VantorImage"));
  emblem->setGeometry(16, 16, kEmblemSize, kEmblemSize);
  emblem->setPixmap(QPixmap::fromImage(DrawEmblem(kEmblemSize)));

  auto* title = new QLabel(QStringLiteral("Tessellon v " TESSELLON_SHORT_VERSION), this);
  title->setObjectName(QStringLiteral("VantorLabel"));
  QFont titleFont = font;
  titleFont.setPixelSize(kTitleFontPixels);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setGeometry(88, 8, 127, 16);

  textLabel_ = new QLabel(RussianDefault(kTextSlot), this);
  textLabel_->setObjectName(QStringLiteral("TextLabel"));
  textLabel_->setWordWrap(true);
  textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  textLabel_->setGeometry(88, 33, 317, kTextLabelHeight);

  closeButton_ = new QPushButton(RussianDefault(kCloseSlot), this);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setGeometry(336, 104, 84, 25);
  connect(closeButton_, &QPushButton::clicked, this, &AboutForm::CloseButtonClick);

  FormCreate(language);
}

void AboutForm::FormCreate(const LanguageList& language) {
  if (!language.IsEmpty()) ApplyLanguage(language);
  // The description keeps its width and takes the lines its font needs (the
  // desktop's font may be wider than the one the layout was drawn for), up to
  // the close button.
  const int needed = textLabel_->heightForWidth(textLabel_->width());
  // The height stays between 39 and 104 - 33 = 71 pixels: a text that needs 52 gets 52, one that
  // needs 90 gets 71.
  textLabel_->resize(textLabel_->width(),
                     std::clamp(needed, kTextLabelHeight, closeButton_->y() - textLabel_->y()));
}

void AboutForm::ApplyLanguage(const LanguageList& language) {
  // The callback picks the widget by control name and ignores other names, so the bold title label
  // keeps its text.
  ApplyCaptionSlots(language, kAboutCaptionFirst, kAboutCaptionLast,
                    [this](const CaptionSlot& caption, const QString& text) {
                      if (caption.control == "AboutForm") {
                        setWindowTitle(text);
                      } else if (caption.control == "TextLabel") {
                        textLabel_->setText(text);
                      } else if (caption.control == "CloseButton") {
                        closeButton_->setText(text);
                      }
                    });
}

void AboutForm::NAboutClick() { exec(); }

// Closing hides the dialog and ends exec(); the object stays and can be shown again.
void AboutForm::CloseButtonClick() { close(); }

void AboutForm::keyPressEvent(QKeyEvent* event) {
  // Escape closes it as the close button does; Enter and the space bar press
  // the focused close button, as in any dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    CloseButtonClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void AboutForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  closeButton_->setFocus();
}

}  // namespace tessellon::ui
