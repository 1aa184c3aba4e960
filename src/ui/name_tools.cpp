// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/name_tools.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "batch/card_fix.h"
#include "container/codepage.h"
#include "container/file_identity.h"
#include "container/names.h"
#include "editor/editor_document.h"
#include "ui/card_commands.h"
#include "ui/main_form.h"

namespace tessellon::ui {
namespace {

QString NameOf(const editor::EditorDocument& document, std::uint32_t game) {
  return QString::fromStdString(
      Cp1251ToUtf8(EntryNameBytes(document.Library().Games[game].Entry())));
}

QString Stored(const std::string& name) { return QString::fromStdString(Cp1251ToUtf8(name)); }

// The rule switches in the order of NameToolTexts::rules.
constexpr std::array<bool TidyRules::*, 7> kRules = {
    &TidyRules::regionTags,    &TidyRules::versionTags,  &TidyRules::languageTags,
    &TidyRules::dumpTags,      &TidyRules::articleFirst, &TidyRules::ampersandAsAnd,
    &TidyRules::collapseSpaces};

}  // namespace

NameToolTexts NameToolTexts::FromLanguage(const LanguageList& language) {
  NameToolTexts texts;
  const auto take = [&language](int slot, QString& text) {
    if (std::optional<QString> line = language.Line(slot)) text = std::move(*line);
  };
  take(kNameToolsFirstSlot, texts.tidyTitle);
  for (int i = 0; i < 7; ++i) {
    take(kNameToolsFirstSlot + 1 + i, texts.rules[static_cast<std::size_t>(i)]);
  }
  take(kNameToolsFirstSlot + 8, texts.renameRoms);
  take(kNameToolsFirstSlot + 9, texts.clashes);
  take(kNameToolsFirstSlot + 10, texts.noChange);
  take(kNameToolsFirstSlot + 11, texts.duplicatesTitle);
  take(kNameToolsFirstSlot + 12, texts.sameName);
  take(kNameToolsFirstSlot + 13, texts.samePicture);
  take(kNameToolsFirstSlot + 14, texts.noDuplicates);
  take(kNameToolsFirstSlot + 15, texts.deleteChecked);
  return texts;
}

TidyNamesDialog::TidyNamesDialog(const editor::EditorDocument& document, const NameToolTexts& texts,
                                 const QString& romFolder, QWidget* parent)
    : QDialog(parent), document_(document), texts_(texts) {
  setObjectName(QStringLiteral("TidyNamesDialog"));
  setWindowTitle(texts.tidyTitle);
  auto* layout = new QVBoxLayout(this);
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    rules_[i] = new QCheckBox(texts.rules[i], this);
    rules_[i]->setChecked(true);
    connect(rules_[i], &QCheckBox::toggled, this, &TidyNamesDialog::Replan);
    layout->addWidget(rules_[i]);
  }
  if (!romFolder.isEmpty()) {
    roms_ = new QCheckBox(texts.renameRoms.arg(romFolder), this);
    roms_->setChecked(true);
    layout->addWidget(roms_);
  }
  changes_ = new QTreeWidget(this);
  changes_->setObjectName(QStringLiteral("TidyChanges"));
  changes_->setColumnCount(2);
  changes_->setHeaderHidden(true);
  changes_->setRootIsDecorated(false);
  changes_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(changes_, 1);
  left_ = new QLabel(this);
  left_->setWordWrap(true);
  layout->addWidget(left_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 520);
  Replan();
}

TidyRules TidyNamesDialog::Rules() const {
  TidyRules rules;
  for (std::size_t i = 0; i < kRules.size(); ++i) rules.*kRules[i] = rules_[i]->isChecked();
  return rules;
}

bool TidyNamesDialog::RenameRoms() const { return roms_ != nullptr && roms_->isChecked(); }

void TidyNamesDialog::Replan() {
  plan_ = PlanTidyNames(document_.Library(), Rules());
  changes_->clear();
  for (const TidyChange& change : plan_.changes) {
    changes_->addTopLevelItem(new QTreeWidgetItem(
        {Stored(change.before), QStringLiteral("\u2192 ") + Stored(change.after)}));
  }
  QStringList clashes;
  for (const TidyClash& clash : plan_.clashes) {
    QStringList games;
    for (std::uint32_t game : clash.games) games << NameOf(document_, game);
    clashes << games.join(QStringLiteral(", ")) + QStringLiteral(" \u2192 ") + Stored(clash.name);
  }
  QString left = plan_.changes.empty() ? texts_.noChange : QString();
  if (!clashes.isEmpty()) {
    left += (left.isEmpty() ? QString() : QStringLiteral("\n")) +
            texts_.clashes.arg(clashes.join(QStringLiteral("; ")));
  }
  left_->setText(left);
  if (auto* box = findChild<QDialogButtonBox*>()) {
    box->button(QDialogButtonBox::Ok)->setEnabled(!plan_.changes.empty());
  }
}

DuplicatesDialog::DuplicatesDialog(const editor::EditorDocument& document,
                                   const NameToolTexts& texts, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("DuplicatesDialog"));
  setWindowTitle(texts.duplicatesTitle);
  auto* layout = new QVBoxLayout(this);
  groups_ = new QTreeWidget(this);
  groups_->setObjectName(QStringLiteral("DuplicateGroups"));
  groups_->setHeaderHidden(true);
  layout->addWidget(groups_, 1);
  for (const DuplicateGroup& group : FindDuplicates(document.Library())) {
    auto* item = new QTreeWidgetItem(
        {group.why == DuplicateGroup::SameName ? texts.sameName : texts.samePicture});
    for (std::uint32_t game : group.games) {
      auto* line =
          new QTreeWidgetItem({QStringLiteral("%1  %2").arg(game).arg(NameOf(document, game))});
      line->setData(0, Qt::UserRole, static_cast<int>(game));
      line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
      line->setCheckState(0, Qt::Unchecked);
      item->addChild(line);
    }
    groups_->addTopLevelItem(item);
    item->setExpanded(true);
  }
  if (groups_->topLevelItemCount() == 0) {
    groups_->addTopLevelItem(new QTreeWidgetItem({texts.noDuplicates}));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* remove = buttons->addButton(texts.deleteChecked, QDialogButtonBox::AcceptRole);
  remove->setObjectName(QStringLiteral("DeleteChecked"));
  remove->setEnabled(false);
  connect(groups_, &QTreeWidget::itemChanged, this,
          [this, remove] { remove->setEnabled(!Checked().empty()); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 480);
}

std::vector<int> DuplicatesDialog::Checked() const {
  std::set<int> games;
  for (int g = 0; g < groups_->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* group = groups_->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) {
      if (group->child(i)->checkState(0) == Qt::Checked) {
        games.insert(group->child(i)->data(0, Qt::UserRole).toInt());
      }
    }
  }
  return {games.begin(), games.end()};
}

void RunTidyNames(MainForm& form, const NameToolTexts& texts) {
  editor::EditorDocument& document = form.document();
  const std::string romFolder = RememberedRomFolder(document.FilePath());
  TidyNamesDialog dialog(document, texts, QString::fromStdString(romFolder), &form);
  if (dialog.exec() != QDialog::Accepted || dialog.Plan().changes.empty()) return;
  const CardFixPlan plan = PlanTidyRenames(document.Library(), dialog.Plan(),
                                           dialog.RenameRoms() ? romFolder : std::string());
  // ROM files move under the list's lock, as a save writes under it.
  std::unique_ptr<FileLock> lock;
  if (dialog.RenameRoms() && !romFolder.empty()) {
    lock = form.LockForSave(document.FilePath());
    if (!lock) return;
  }
  const editor::CardFixOutcome done = document.ApplyCardFix(plan);
  QStringList refused;
  for (const editor::CardFixLine& line : done.lines) {
    if (!line.done) refused << QString::fromStdString(line.reason);
  }
  for (const CardFixLeft& left : plan.left) refused << QString::fromStdString(left.reason);
  if (!refused.isEmpty()) {
    form.dialogs().Ask(&form, BoxKind::Warning, refused.join(QLatin1Char('\n')), texts.tidyTitle);
  }
}

void RunFindDuplicates(MainForm& form, const NameToolTexts& texts) {
  editor::EditorDocument& document = form.document();
  DuplicatesDialog dialog(document, texts, &form);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<int> games = dialog.Checked();
  if (games.empty()) return;
  // Delete asks its own question and makes one step of all of them.
  document.SelectRows(games.front(), games);
  form.action(Command::DeleteGame)->trigger();
}

}  // namespace tessellon::ui
