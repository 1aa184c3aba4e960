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

inline constexpr int kTidyNamesCaptionSlot = 182;
inline constexpr int kFindDuplicatesCaptionSlot = 183;
// The dialogs' texts, in the order of NameToolTexts.
inline constexpr int kNameToolsFirstSlot = 184;

struct NameToolTexts {
  QString tidyTitle = RussianDefault(kNameToolsFirstSlot + 0);
  std::array<QString, 7> rules = {
      RussianDefault(kNameToolsFirstSlot + 1), RussianDefault(kNameToolsFirstSlot + 2),
      RussianDefault(kNameToolsFirstSlot + 3), RussianDefault(kNameToolsFirstSlot + 4),
      RussianDefault(kNameToolsFirstSlot + 5), RussianDefault(kNameToolsFirstSlot + 6),
      RussianDefault(kNameToolsFirstSlot + 7)};
  QString renameRoms = RussianDefault(kNameToolsFirstSlot + 8);  // "%1": the folder
  QString clashes = RussianDefault(kNameToolsFirstSlot + 9);     // "%1": the games, by name
  QString noChange = RussianDefault(kNameToolsFirstSlot + 10);
  QString duplicatesTitle = RussianDefault(kNameToolsFirstSlot + 11);
  QString sameName = RussianDefault(kNameToolsFirstSlot + 12);
  QString samePicture = RussianDefault(kNameToolsFirstSlot + 13);
  QString noDuplicates = RussianDefault(kNameToolsFirstSlot + 14);
  QString deleteChecked = RussianDefault(kNameToolsFirstSlot + 15);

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
