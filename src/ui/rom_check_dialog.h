// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a check against a ROM folder: the findings by kind, and a
// way to go to a listed game in the main window.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "batch/card_fix.h"
#include "batch/rom_check.h"
#include "ui/card_commands.h"

class QAbstractItemModel;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessellon::ui {

class RomCheckDialog : public QDialog {
  Q_OBJECT

 public:
  // `showGame` is called with a game's index when the user picks it; `fix`
  // (when given) with the name the user prefers when Fix is pressed.
  // `passedOver`: "entry: reason" lines for the card's entries that are no
  // ROM files, shown in a group of their own after the findings.
  RomCheckDialog(const RomCheckResult& result, const CardTexts& texts,
                 const QStringList& passedOver, std::function<void(int)> showGame,
                 QWidget* parent = nullptr, std::function<void(PreferName)> fix = {});

  QTreeWidget* findings() const { return findings_; }
  QPushButton* showButton() const { return showButton_; }
  QPushButton* fixButton() const { return fixButton_; }
  QComboBox* preferName() const { return preferName_; }

  // Goes to the game of the chosen line; nothing for a line without one.
  void ShowChosenGame();

  // The findings name games by their place in `list`: at the first change of
  // its rows or names the report closes and `outdated` is called, so that no
  // line leads to a game it does not name.
  void FollowList(QAbstractItemModel* list, std::function<void()> outdated);
  // For a change the caller makes itself and reports on (the fix).
  void StopFollowing();

 private:
  QTreeWidget* findings_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* fixButton_ = nullptr;
  QComboBox* preferName_ = nullptr;
  std::function<void(int)> showGame_;
  std::vector<QMetaObject::Connection> following_;
};

}  // namespace tessellon::ui
