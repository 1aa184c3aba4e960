// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: the emblem, the program's name and version and what it is
// for. Made once at start-up and shown modally by Help > About.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tessellon {
class LanguageList;
}

namespace tessellon::ui {

class AboutForm : public QDialog {
  Q_OBJECT

 public:
  // Applies lines 67 to 69 of the language file, as far as it has them.
  explicit AboutForm(const LanguageList& language, QWidget* parent = nullptr);

  QLabel* textLabel() const { return textLabel_; }
  QPushButton* closeButton() const { return closeButton_; }

 public slots:
  // Help > About: shows the window modally until it is closed.
  void NAboutClick();
  void CloseButtonClick();

 protected:
  // Escape closes the window.
  void keyPressEvent(QKeyEvent* event) override;
  // The close button gets the focus each time the window opens.
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate(const LanguageList& language);
  // Lines 67 to 69, stopping at the first one the file does not have.
  void ApplyLanguage(const LanguageList& language);

  QLabel* textLabel_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};

}  // namespace tessellon::ui
