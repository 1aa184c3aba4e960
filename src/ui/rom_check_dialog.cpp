// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rom_check_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "batch/folder_listing.h"
#include "container/codepage.h"
#include "container/game.h"
#include "container/names.h"
#include "editor/editor_document.h"
#include "language/reports.h"

namespace tessellon::ui {

namespace {

// The game a line stands for, kept with the line.
constexpr int kGameRole = Qt::UserRole;

// Names that differ only by letter case or by "_" for a blank share this key:
// the console would still miss the ROM, but a person sees the same name.
std::string NearKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    // "Sonic_2" and "SONIC 2" both become "sonic 2".
    if (c == '_') c = ' ';
    // ASCII letters alone are folded, whatever the locale; other bytes must match exactly.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// The key of a finding's name: a ROM's without its extension, whose letter
// case the console does not look at either.
std::string NearKeyOf(const RomCheckFinding& finding) {
  // A game's name is used whole, because a dot in it, as in "Dr. Mario", belongs to the name and
  // starts no extension.
  return finding.kind == RomCheckFinding::GameWithoutRom ? NearKey(finding.name)
                                                         : NearKey(WithoutExtension(finding.name));
}

// The columns of the plan table.
enum PlanColumn { GameColumn, RomColumn, ActionColumn, kPlanColumns };

// What an action does, the same in a plan made again with other pictures.
std::string ActionKey(const CardFixAction& action) {
  // Kind, ROM and, for a rename, the game's place, parted by slashes: kind number 1, ROM "a.bin"
  // and game 5 would give "1/a.bin/5". The game is needed there because several games can be
  // renamed for one ROM. Pictures stay out of the key, or a new choice of them would lose the
  // user's unchecked lines.
  return std::to_string(static_cast<int>(action.kind)) + '/' + action.rom + '/' +
         (action.kind == CardFixAction::RenameGame ? std::to_string(action.game) : std::string());
}

QString Shown(const std::string& bytes) { return QString::fromStdString(ShownBytes(bytes)); }

// The flags leave out editing and the check box; ShowPlan adds the latter for actions. The tooltip
// holds the full text for columns too narrow to show it. The cell belongs to the table once
// setItem takes it.
QTableWidgetItem* Cell(const QString& text) {
  auto* cell = new QTableWidgetItem(text);
  cell->setToolTip(text);
  cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return cell;
}

// The window's size: roomy where the screen allows, never larger than it.
QSize BoundedSize(QSize wanted, const QScreen* screen) {
  if (screen == nullptr) return wanted;
  // What a title bar and borders usually add stays free.
  return wanted.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
}

}  // namespace

// Builds the window empty; ShowCheck and ShowPlan fill it. `hooks` is moved into the member, so
// the body has to ask hooks_ which of them are set.
RomCheckDialog::RomCheckDialog(const CardTexts& texts, Hooks hooks, QWidget* parent)
    : QDialog(parent), texts_(texts), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("RomCheckDialog"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);

  findings_ = new QTreeWidget(this);
  findings_->setObjectName(QStringLiteral("Findings"));
  findings_->setHeaderHidden(true);
  // A long line is read in full by scrolling sideways or in its tooltip.
  findings_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The single column is also the last one: stretched, it would be fitted to the view and leave
  // nothing to scroll.
  findings_->header()->setStretchLastSection(false);
  findings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  findings_->setMinimumHeight(60);

  // The plan: every action on a line of its own, scrolled through however
  // many there are; the check box of a line decides whether it runs.
  auto* planPart = new QWidget(this);
  auto* planLayout = new QVBoxLayout(planPart);
  planLayout->setContentsMargins(0, 0, 0, 0);
  auto* heading = new QLabel(texts_.fixPlan, planPart);
  heading->setObjectName(QStringLiteral("PlanHeading"));
  plan_ = new QTableWidget(0, kPlanColumns, planPart);
  plan_->setObjectName(QStringLiteral("FixPlan"));
  plan_->setHorizontalHeaderLabels({texts_.planGame, texts_.planRom, texts_.planAction});
  plan_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  plan_->horizontalHeader()->setStretchLastSection(true);
  plan_->verticalHeader()->setVisible(false);
  // Lines as compact as the findings': two hundred actions are a few pages.
  plan_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  plan_->verticalHeader()->setDefaultSectionSize(plan_->fontMetrics().height() + 6);
  // A click on the first heading checks every action, or none when all are.
  connect(plan_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // After a fix the lines have lost their check boxes, and setCheckState would bring them back.
    if (column != GameColumn || fixed_ || outdatedState_ || actionKeys_.empty()) return;
    const Qt::CheckState state =
        CheckedActions().size() == actionKeys_.size() ? Qt::Unchecked : Qt::Checked;
    // With 3 of 5 actions checked all become checked; with 5 of 5 none stays so. The loop ends
    // before the lines of what the plan leaves, which have no box. Each change goes through the
    // itemChanged handler, which keeps unchecked_ in step.
    for (std::size_t line = 0; line < actionKeys_.size(); ++line) {
      plan_->item(static_cast<int>(line), GameColumn)->setCheckState(state);
    }
  });
  plan_->setSelectionBehavior(QAbstractItemView::SelectRows);
  plan_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  plan_->setWordWrap(false);
  plan_->setMinimumHeight(60);
  heading->setBuddy(plan_);
  planNote_ = new QLabel(planPart);
  planNote_->setObjectName(QStringLiteral("PlanNote"));
  planNote_->setWordWrap(true);
  planLayout->addWidget(heading);
  planLayout->addWidget(plan_, 1);
  planLayout->addWidget(planNote_);

  auto* parts = new QSplitter(Qt::Vertical, this);
  parts->setObjectName(QStringLiteral("CheckParts"));
  parts->setChildrenCollapsible(false);
  parts->addWidget(findings_);
  parts->addWidget(planPart);
  parts->setStretchFactor(0, 1);
  parts->setStretchFactor(1, 1);

  outdated_ = new QLabel(texts_.checkOutdated, this);
  outdated_->setObjectName(QStringLiteral("CheckOutdated"));
  outdated_->setWordWrap(true);
  outdated_->setFrameStyle(QFrame::StyledPanel);
  outdated_->hide();

  // The fix: which name wins when a game and a ROM differ only loosely.
  preferName_ = new QComboBox(this);
  preferName_->setObjectName(QStringLiteral("PreferName"));
  // Preferred() goes by position: the ROM's name must stay first and the game's second.
  preferName_->addItem(texts_.preferRomName);
  preferName_->addItem(texts_.preferGameName);
  // The box is sized for 16 characters instead of its longest text, so a long translation does not
  // widen the window.
  preferName_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  preferName_->setMinimumContentsLength(16);

  showButton_ = new QPushButton(texts_.showGame, this);
  showButton_->setObjectName(QStringLiteral("ShowGameButton"));
  recheckButton_ = new QPushButton(texts_.recheck, this);
  recheckButton_->setObjectName(QStringLiteral("RecheckButton"));
  recheckButton_->hide();
  fixButton_ = new QPushButton(texts_.fix, this);
  fixButton_->setObjectName(QStringLiteral("FixButton"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(showButton_, QDialogButtonBox::ActionRole);
  buttons->addButton(recheckButton_, QDialogButtonBox::ActionRole);
  buttons->addButton(fixButton_, QDialogButtonBox::ActionRole);
  // Without a fix hook the window is a plain report: the plan and the choice of name disappear
  // along with the button.
  const bool fixes = static_cast<bool>(hooks_.fix);
  fixButton_->setVisible(fixes);
  preferName_->setVisible(fixes);
  planPart->setVisible(fixes);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(parts, 1);
  layout->addWidget(outdated_);
  layout->addWidget(preferName_);
  layout->addWidget(buttons);

  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  // On a screen with 800 by 600 available the bound is 784 by 552, and the window gets 760 by 552.
  resize(BoundedSize(QSize(760, 600), screen));
  if (screen != nullptr) {
    QRect placed(QPoint(), size());
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft());
  }

  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fixButton_, &QPushButton::clicked, this, [this] {
    if (hooks_.fix) hooks_.fix(Preferred());
  });
  connect(recheckButton_, &QPushButton::clicked, this, [this] {
    if (hooks_.recheck) hooks_.recheck();
  });
  // Connected after the items were added: the first one moves the index from -1 to 0, which would
  // otherwise ask for a plan while the window is still being built.
  connect(preferName_, &QComboBox::currentIndexChanged, this, [this] {
    if (hooks_.replan && !outdatedState_ && !fixed_) hooks_.replan(Preferred());
  });
  connect(showButton_, &QPushButton::clicked, this, &RomCheckDialog::ShowChosenGame);
  connect(findings_, &QTreeWidget::itemDoubleClicked, this, &RomCheckDialog::ShowChosenGame);
  connect(findings_, &QTreeWidget::currentItemChanged, this, &RomCheckDialog::UpdateButtons);
  connect(plan_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* cell) {
    const auto line = static_cast<std::size_t>(cell->row());
    // itemChanged reports changes to other columns and to the lines after the actions too; neither
    // has a key. Once fixed, the boxes no longer stand for a choice.
    if (cell->column() != GameColumn || line >= actionKeys_.size() || fixed_) return;
    if (cell->checkState() == Qt::Checked) {
      unchecked_.erase(actionKeys_[line]);
    } else {
      unchecked_.insert(actionKeys_[line]);
    }
    UpdateButtons();
  });
  UpdateButtons();
}

// An index of -1, with nothing chosen, counts as the ROM's name.
PreferName RomCheckDialog::Preferred() const {
  return preferName_->currentIndex() == 1 ? PreferName::Game : PreferName::Rom;
}

// Goes through the findings twice, since a game may be listed before the ROM whose name is near
// its own: first to collect the names by key, then to build the lines. The plan table is left as
// it is until ShowPlan.
void RomCheckDialog::ShowCheck(const RomCheckResult& result, const QStringList& passedOver) {
  findings_->clear();
  // The kind's number indexes both this array and groups, so the headings must stand in the order
  // of the kinds.
  const QString headings[] = {texts_.gamesWithoutRom, texts_.romsWithoutGame,
                              texts_.romNamesChanged, texts_.duplicateNames};
  // A game without ROM and a ROM without game that nearly share a name are
  // shown next to each other's name.
  std::map<std::string, QStringList> gamesByKey;
  std::map<std::string, QStringList> romsByKey;
  for (const RomCheckFinding& finding : result.findings) {
    if (finding.kind == RomCheckFinding::GameWithoutRom) {
      gamesByKey[NearKeyOf(finding)] << QString::fromStdString(finding.name);
    } else if (finding.kind == RomCheckFinding::RomWithoutGame) {
      romsByKey[NearKeyOf(finding)] << QString::fromStdString(finding.name);
    }
  }
  // Looks on the opposite side: a game "Sonic_2" finds the ROM "sonic 2.bin" and the ROM finds the
  // game. Several names can share a key, so the answer is a list.
  const auto nearMatches = [&](const RomCheckFinding& finding) -> QStringList {
    const auto& others = finding.kind == RomCheckFinding::GameWithoutRom ? romsByKey : gamesByKey;
    if (finding.kind != RomCheckFinding::GameWithoutRom &&
        finding.kind != RomCheckFinding::RomWithoutGame) {
      return {};
    }
    const auto found = others.find(NearKeyOf(finding));
    return found == others.end() ? QStringList() : found->second;
  };

  QTreeWidgetItem* groups[4] = {};
  for (const RomCheckFinding& finding : result.findings) {
    // A reference, so that the group made below lands in the array and the next finding of this
    // kind joins it. A kind without findings gets no heading.
    QTreeWidgetItem*& group = groups[finding.kind];
    if (group == nullptr) {
      group = new QTreeWidgetItem(findings_, {headings[finding.kind]});
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
      // A heading cannot be selected, and without kGameRole it leads to no game.
      group->setFlags(Qt::ItemIsEnabled);
      group->setExpanded(true);
    }
    QString text = QString::fromStdString(finding.name);
    if (finding.kind == RomCheckFinding::RomNameChanged) {
      text += QStringLiteral(" → ") + QString::fromStdString(finding.nameItWouldGet);
    }
    QString near;
    if (const QStringList others = nearMatches(finding); !others.isEmpty()) {
      // replace() changes the string it is called on; the copy keeps the "%1" in texts_.nearMatch
      // for the next finding.
      near =
          QStringLiteral("   ") +
          QString(texts_.nearMatch).replace(QLatin1String("%1"), others.join(QStringLiteral(", ")));
    }
    // Without a game there is one line and no kGameRole, which is what keeps the Show button
    // disabled on it.
    if (finding.games.empty()) {
      auto* line = new QTreeWidgetItem(group, {text + near});
      line->setToolTip(0, line->text(0));
      continue;
    }
    // A line per game, so each of several games of one name can be reached.
    for (const std::uint32_t game : finding.games) {
      // Places count from 0 but are shown from 1: if two games are called "Tetris", the one at
      // place 4 reads "Tetris (5)".
      auto* line = new QTreeWidgetItem(
          group,
          {(finding.games.size() > 1 ? QStringLiteral("%1 (%2)").arg(text).arg(game + 1) : text) +
           near});
      line->setData(0, kGameRole, static_cast<int>(game));
      line->setToolTip(0, line->text(0));
    }
  }
  if (!passedOver.isEmpty()) {
    auto* group = new QTreeWidgetItem(findings_, {texts_.romsPassedOver.arg(passedOver.size())});
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    group->setFlags(Qt::ItemIsEnabled);
    for (const QString& text : passedOver) {
      auto* line = new QTreeWidgetItem(group, {text});
      line->setToolTip(0, text);
    }
  }
  findings_->expandAll();
  outdatedState_ = false;
  fixed_ = false;
  outdated_->hide();
  recheckButton_->hide();
  findings_->setEnabled(true);
  // Comes after the flags are reset, because it reads them; calls made while the tree was being
  // refilled may have seen the old ones.
  UpdateButtons();
}

void RomCheckDialog::ShowPlan(const CardFixPlan& plan, const GameLibrary& library,
                              const LanguageTexts& texts) {
  // Filling the table is no choice of the user's: held back, its signals cannot reach the handler
  // that edits unchecked_. The button states are therefore brought up to date by hand at the end.
  const QSignalBlocker quiet(plan_);
  plan_->setRowCount(0);
  actionKeys_.clear();
  fixed_ = false;
  const FixPlanText described = DescribeFixPlan(plan, library, texts);
  // Actions come first, then what is left: 3 actions and 2 left fill rows 0 to 2 and 3 to 4. So an
  // action's row, its index in the plan and its index in actionKeys_ are one number, which
  // CheckedActions and ShowFixed rely on.
  plan_->setRowCount(static_cast<int>(plan.actions.size() + plan.left.size()));
  int row = 0;
  bool placeholders = false;
  for (std::size_t i = 0; i < plan.actions.size(); ++i, ++row) {
    const CardFixAction& action = plan.actions[i];
    QString game;
    // A rename shows the name the game has now, and a place beyond the library leaves the cell
    // blank. A game still to be added has no entry to read, so its name comes from the action.
    if (action.kind == CardFixAction::RenameGame && action.game < library.Count()) {
      game =
          QString::fromStdString(Cp1251ToUtf8(EntryNameBytes(library.Games[action.game].Entry())));
    } else if (action.kind == CardFixAction::AddGameForRom) {
      game = QString::fromStdString(Cp1251ToUtf8(action.name));
    }
    QTableWidgetItem* check = Cell(game);
    check->setFlags(check->flags() | Qt::ItemIsUserCheckable);
    actionKeys_.push_back(ActionKey(action));
    // unchecked_ outlives the plan, so an action that turns up again with the same key stays
    // unchecked; an unknown one starts checked.
    check->setCheckState(unchecked_.contains(actionKeys_.back()) ? Qt::Unchecked : Qt::Checked);
    plan_->setItem(row, GameColumn, check);
    plan_->setItem(row, RomColumn, Cell(Shown(action.rom)));
    plan_->setItem(row, ActionColumn, Cell(QString::fromStdString(described.actions[i])));
    placeholders = placeholders || action.placeholder;
  }
  // What the plan leaves stands after it, greyed: it does not run.
  for (const CardFixLeft& left : plan.left) {
    const QString name = QString::fromStdString(left.finding.name);
    // Decides the column: a game's name goes under the first heading, a ROM's under the second,
    // and the other cell stays empty.
    const bool isGame = left.finding.kind == RomCheckFinding::GameWithoutRom ||
                        left.finding.kind == RomCheckFinding::DuplicateName;
    const QString why =
        texts_.fixLeft + QLatin1Char(' ') + QString::fromStdString(FixLeftReason(left, texts));
    int column = 0;
    // The texts must follow the order of PlanColumn, as `column` just counts up from 0.
    for (const QString& text : {isGame ? name : QString(), isGame ? QString() : name, why}) {
      QTableWidgetItem* cell = Cell(text);
      cell->setFlags(Qt::NoItemFlags);
      plan_->setItem(row, column++, cell);
    }
    ++row;
  }
  plan_->resizeColumnToContents(GameColumn);
  plan_->resizeColumnToContents(RomColumn);
  QString note = plan.actions.empty() ? texts_.fixNothing : QString();
  if (placeholders) {
    // The line break is added just when "nothing to fix" already stands in the note.
    note += (note.isEmpty() ? QString() : QStringLiteral("\n")) +
            QString::fromStdString(PlaceholderNamesText(texts));
  }
  planNote_->setText(note);
  planNote_->setVisible(!note.isEmpty());
  UpdateButtons();
}

// The result is in ascending order. After ShowFixed it is empty, because a cell without check data
// reads as unchecked; whoever needs the list afterwards must take it before.
std::vector<std::size_t> RomCheckDialog::CheckedActions() const {
  std::vector<std::size_t> checked;
  for (std::size_t line = 0; line < actionKeys_.size(); ++line) {
    const QTableWidgetItem* cell = plan_->item(static_cast<int>(line), GameColumn);
    if (cell != nullptr && cell->checkState() == Qt::Checked) checked.push_back(line);
  }
  return checked;
}

void RomCheckDialog::ShowFixed(const std::vector<std::size_t>& ran,
                               const editor::CardFixOutcome& fixed, const LanguageTexts& texts) {
  const QSignalBlocker quiet(plan_);
  fixed_ = true;
  // The check boxes are done with: each line says what became of it.
  for (std::size_t line = 0; line < actionKeys_.size(); ++line) {
    QTableWidgetItem* cell = plan_->item(static_cast<int>(line), GameColumn);
    // An empty value removes the box itself; clearing the flag alone would leave it drawn but
    // dead.
    cell->setData(Qt::CheckStateRole, QVariant());
    cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
  }
  std::size_t done = 0;
  std::size_t refused = 0;
  for (const editor::CardFixLine& result : fixed.lines) {
    if (result.action >= ran.size()) continue;
    const int line = static_cast<int>(ran[result.action]);
    (result.done ? done : refused) += 1;
    QTableWidgetItem* cell = plan_->item(line, ActionColumn);
    if (const std::string note = FixLineNote(result, texts); !note.empty()) {
      cell->setText(cell->text() + QStringLiteral(": ") + QString::fromStdString(note));
      cell->setToolTip(cell->text());
    }
    cell->setIcon(style()->standardIcon(result.done ? QStyle::SP_DialogApplyButton
                                                    : QStyle::SP_MessageBoxWarning));
  }
  // Both numbers count reported results, so actions the user left unchecked appear in neither.
  QString note = texts_.fixDone.arg(done) + QStringLiteral("    ") + texts_.fixRefused.arg(refused);
  if (fixed.outcome.Has(editor::Warning::PlaceholderName)) {
    note += QStringLiteral("\n") + QString::fromStdString(PlaceholderNamesText(texts));
  }
  planNote_->setText(note);
  planNote_->show();
  UpdateButtons();
}

void RomCheckDialog::FollowList(QAbstractItemModel* list) {
  // Drops the connections to an earlier list, so that one list at a time can mark the window.
  StopFollowing();
  // The first change ends the following, since a window already outdated has nothing more to
  // learn. After a new check the caller has to call FollowList again, or later changes go
  // unnoticed.
  const auto changed = [this] {
    StopFollowing();
    MarkOutdated();
  };
  // The handler ignores what the signals carry, so a dataChanged that leaves the names alone marks
  // the window too. With `this` as context the connections end with the dialog.
  following_ = {
      connect(list, &QAbstractItemModel::rowsInserted, this, changed),
      connect(list, &QAbstractItemModel::rowsRemoved, this, changed),
      connect(list, &QAbstractItemModel::rowsMoved, this, changed),
      connect(list, &QAbstractItemModel::dataChanged, this, changed),
      connect(list, &QAbstractItemModel::modelReset, this, changed),
  };
}

void RomCheckDialog::StopFollowing() {
  for (const QMetaObject::Connection& connection : following_) disconnect(connection);
  following_.clear();
}

void RomCheckDialog::MarkOutdated() {
  // Stays set until ShowCheck; a new plan alone does not make the window current.
  outdatedState_ = true;
  outdated_->show();
  recheckButton_->setVisible(static_cast<bool>(hooks_.recheck));
  UpdateButtons();
}

// Works the states out from the flags, the current line and the check boxes, so whatever changes
// one of these has to call it afterwards.
void RomCheckDialog::UpdateButtons() {
  const QTreeWidgetItem* line = findings_->currentItem();
  // Tests that a place is stored, not its value: 0 is the first game.
  showButton_->setEnabled(!outdatedState_ && line != nullptr && line->data(0, kGameRole).isValid());
  fixButton_->setEnabled(!outdatedState_ && !fixed_ && !CheckedActions().empty());
  preferName_->setEnabled(!outdatedState_ && !fixed_);
}

void RomCheckDialog::ShowChosenGame() {
  // A double click gets here without the button, so its disabled state is no protection.
  if (outdatedState_) return;
  const QTreeWidgetItem* line = findings_->currentItem();
  if (line == nullptr) return;
  const QVariant game = line->data(0, kGameRole);
  // Without isValid() a heading would lead to the first game, because toInt() of an empty value is
  // 0.
  if (game.isValid() && hooks_.showGame) hooks_.showGame(game.toInt());
}

}  // namespace tessellon::ui
