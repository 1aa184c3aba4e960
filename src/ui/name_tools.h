// SPDX-License-Identifier: GPL-3.0-or-later
// The Games menu's tools for names: Tidy names (the rules to switch, every
// change shown before it is made, ROM files renamed with their games) and
// Find duplicates (the groups, a game checked to be deleted).
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

#include "batch/duplicates.h"
#include "container/tidy_names.h"
#include "language/language_list.h"

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace tessellon::editor {
class EditorDocument;
}

namespace tessellon::ui {

class MainForm;

inline constexpr int kTidyNamesCaptionSlot = 181;
inline constexpr int kFindDuplicatesCaptionSlot = 182;
inline constexpr int kNameToolsFirstSlot = 183;

struct NameToolTexts {
  QString tidyTitle = RussianDefault(183);
  std::array<QString, 7> rules = {RussianDefault(184), RussianDefault(185), RussianDefault(186),
                                  RussianDefault(187), RussianDefault(188), RussianDefault(189),
                                  RussianDefault(190)};
  QString renameRoms = RussianDefault(191);  // "%1": the folder
  QString clashes = RussianDefault(192);     // "%1": the games, by name
  QString noChange = RussianDefault(193);
  QString duplicatesTitle = RussianDefault(194);
  QString sameName = RussianDefault(195);
  QString samePicture = RussianDefault(196);
  QString noDuplicates = RussianDefault(197);
  QString deleteChecked = RussianDefault(198);

  static NameToolTexts FromLanguage(const LanguageList& language);
};

// The rules as check boxes, the plan they give as a list of changes, and
// what is left as it is.
class TidyNamesDialog : public QDialog {
  Q_OBJECT

 public:
  TidyNamesDialog(const editor::EditorDocument& document, const NameToolTexts& texts,
                  const QString& romFolder, QWidget* parent);

  TidyRules Rules() const;
  bool RenameRoms() const;
  const TidyPlan& Plan() const { return plan_; }
  QCheckBox* rule(int i) const { return rules_[static_cast<std::size_t>(i)]; }
  QTreeWidget* changes() const { return changes_; }

 private:
  void Replan();

  const editor::EditorDocument& document_;
  const NameToolTexts& texts_;
  std::array<QCheckBox*, 7> rules_{};
  QCheckBox* roms_ = nullptr;
  QTreeWidget* changes_ = nullptr;
  QLabel* left_ = nullptr;
  TidyPlan plan_;
};

// The groups of games that are there twice; checked games are deleted.
class DuplicatesDialog : public QDialog {
  Q_OBJECT

 public:
  DuplicatesDialog(const editor::EditorDocument& document, const NameToolTexts& texts,
                   QWidget* parent);
  // The games checked, ascending.
  std::vector<int> Checked() const;
  QTreeWidget* groups() const { return groups_; }

 private:
  QTreeWidget* groups_ = nullptr;
};

// The commands: each shows its dialog and carries out what the user chose.
void RunTidyNames(MainForm& form, const NameToolTexts& texts);
void RunFindDuplicates(MainForm& form, const NameToolTexts& texts);

}  // namespace tessellon::ui
