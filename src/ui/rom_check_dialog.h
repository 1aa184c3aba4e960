// SPDX-License-Identifier: GPL-3.0-or-later
// The check against a ROM folder in a window of its own, beside the main
// window: the findings by kind, with a way to go to a listed game, and the
// fix plan as a table with a check box per action, every action in it and
// only the checked ones run. Once the list changes under it, the window
// says so and offers Recheck instead of leading to games by stale places.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "batch/card_fix.h"
#include "batch/rom_check.h"
#include "language/language_texts.h"
#include "ui/card_commands.h"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessellon {
class GameLibrary;
}  // namespace tessellon

namespace tessellon::editor {
struct CardFixOutcome;
}  // namespace tessellon::editor

namespace tessellon::ui {

class RomCheckDialog : public QDialog {
  Q_OBJECT

 public:
  // What the window asks of the commands behind it; any may be left empty.
  struct Hooks {
    // Goes to game `index` in the main window.
    std::function<void(int)> showGame;
    // The plan for the name the user prefers changed: the caller plans again
    // and shows it with ShowPlan.
    std::function<void(PreferName)> replan;
    // Fix was pressed: run the checked actions (CheckedActions).
    std::function<void(PreferName)> fix;
    // Recheck was pressed: check the same folder again and show it.
    std::function<void()> recheck;
  };

  RomCheckDialog(const CardTexts& texts, Hooks hooks, QWidget* parent = nullptr);

  // Shows a check's findings; `passedOver` holds "entry: reason" lines for
  // the card's entries that are no ROM files, shown in a group of their own.
  // The window is current again: Recheck goes, the fix may run.
  void ShowCheck(const RomCheckResult& result, const QStringList& passedOver);
  // Shows the plan for the findings, one line per action (checked, unless the
  // user unchecked that same action before) and one per finding it leaves.
  // `library` names the games as they are now.
  void ShowPlan(const CardFixPlan& plan, const GameLibrary& library, const LanguageTexts& texts);
  // The plan's actions whose lines are checked, by their index in the plan.
  std::vector<std::size_t> CheckedActions() const;
  // After a fix of the actions `ran` (indices into the shown plan, in the
  // order they were given to the fix): each line says what became of it,
  // and the counts stand under the table.
  void ShowFixed(const std::vector<std::size_t>& ran, const editor::CardFixOutcome& fixed,
                 const LanguageTexts& texts);
  PreferName Preferred() const;

  QTreeWidget* findings() const { return findings_; }
  QTableWidget* planTable() const { return plan_; }
  QLabel* planNote() const { return planNote_; }
  QLabel* outdatedNote() const { return outdated_; }
  QPushButton* showButton() const { return showButton_; }
  QPushButton* fixButton() const { return fixButton_; }
  QPushButton* recheckButton() const { return recheckButton_; }
  QComboBox* preferName() const { return preferName_; }

  // Goes to the game of the chosen line; nothing for a line without one.
  void ShowChosenGame();

  // The findings name games by their place in `list`: at the first change of
  // its rows or names the window says that it no longer matches the list
  // and offers Recheck, so that no line leads to a game it does not name.
  void FollowList(QAbstractItemModel* list);
  // For a change the caller makes itself (the fix): the window keeps what it
  // shows until MarkOutdated.
  void StopFollowing();
  // The list changed: going to games and the fix stop until Recheck.
  void MarkOutdated();
  bool Outdated() const { return outdatedState_; }

 private:
  void UpdateButtons();

  CardTexts texts_;
  Hooks hooks_;
  QTreeWidget* findings_ = nullptr;
  QTableWidget* plan_ = nullptr;
  QLabel* planNote_ = nullptr;
  QLabel* outdated_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* fixButton_ = nullptr;
  QPushButton* recheckButton_ = nullptr;
  QComboBox* preferName_ = nullptr;
  std::vector<QMetaObject::Connection> following_;
  // The shown plan's actions by line; and the actions the user unchecked,
  // by what they do, so that a plan made again keeps them unchecked.
  std::vector<std::string> actionKeys_;
  std::set<std::string> unchecked_;
  bool outdatedState_ = false;
  bool fixed_ = false;
};

}  // namespace tessellon::ui
