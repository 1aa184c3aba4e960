// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rom_check_dialog.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "batch/rom_check.h"

namespace tessellon::ui {

namespace {

// The game a line stands for, kept with the line.
constexpr int kGameRole = Qt::UserRole;

}  // namespace

RomCheckDialog::RomCheckDialog(const RomCheckResult& result, const CardTexts& texts,
                               const QStringList& passedOver, std::function<void(int)> showGame,
                               QWidget* parent, std::function<void(PreferName)> fix)
    : QDialog(parent), showGame_(std::move(showGame)) {
  setObjectName(QStringLiteral("RomCheckDialog"));
  findings_ = new QTreeWidget(this);
  findings_->setObjectName(QStringLiteral("Findings"));
  findings_->setHeaderHidden(true);
  // A long line is read in full by scrolling sideways or in its tooltip.
  findings_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  findings_->header()->setStretchLastSection(false);
  findings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  showButton_ = new QPushButton(texts.showGame, this);
  showButton_->setObjectName(QStringLiteral("ShowGameButton"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(showButton_, QDialogButtonBox::ActionRole);
  // The fix: which name wins when a game and a ROM differ only loosely.
  fixButton_ = new QPushButton(texts.fix, this);
  fixButton_->setObjectName(QStringLiteral("FixButton"));
  preferName_ = new QComboBox(this);
  preferName_->setObjectName(QStringLiteral("PreferName"));
  preferName_->addItem(texts.preferRomName);
  preferName_->addItem(texts.preferGameName);
  buttons->addButton(fixButton_, QDialogButtonBox::ActionRole);
  fixButton_->setVisible(static_cast<bool>(fix));
  preferName_->setVisible(static_cast<bool>(fix));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(findings_);
  layout->addWidget(preferName_);
  layout->addWidget(buttons);
  resize(520, 380);

  const QString headings[] = {texts.gamesWithoutRom, texts.romsWithoutGame, texts.romNamesChanged,
                              texts.duplicateNames};
  // A game without ROM and a ROM without game that nearly share a name are
  // shown next to each other's name.
  const std::vector<std::vector<std::string>> near = NearMatches(result);
  const auto nearMatches = [&](std::size_t index) {
    QStringList others;
    for (const std::string& name : near[index]) others << QString::fromStdString(name);
    return others;
  };

  QTreeWidgetItem* groups[4] = {};
  for (std::size_t index = 0; index < result.findings.size(); ++index) {
    const RomCheckFinding& finding = result.findings[index];
    QTreeWidgetItem*& group = groups[finding.kind];
    if (group == nullptr) {
      group = new QTreeWidgetItem(findings_, {headings[finding.kind]});
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
      group->setFlags(Qt::ItemIsEnabled);
      group->setExpanded(true);
    }
    QString text = QString::fromStdString(finding.name);
    if (finding.kind == RomCheckFinding::RomNameChanged) {
      text += QStringLiteral(" → ") + QString::fromStdString(finding.nameItWouldGet);
    }
    QString near;
    if (const QStringList others = nearMatches(index); !others.isEmpty()) {
      near =
          QStringLiteral("   ") +
          QString(texts.nearMatch).replace(QLatin1String("%1"), others.join(QStringLiteral(", ")));
    }
    if (finding.games.empty()) {
      auto* line = new QTreeWidgetItem(group, {text + near});
      line->setToolTip(0, line->text(0));
      continue;
    }
    // A line per game, so each of several games of one name can be reached.
    for (const std::uint32_t game : finding.games) {
      auto* line = new QTreeWidgetItem(
          group,
          {(finding.games.size() > 1 ? QStringLiteral("%1 (%2)").arg(text).arg(game + 1) : text) +
           near});
      line->setData(0, kGameRole, static_cast<int>(game));
      line->setToolTip(0, line->text(0));
    }
  }
  if (!passedOver.isEmpty()) {
    auto* group = new QTreeWidgetItem(findings_, {texts.romsPassedOver.arg(passedOver.size())});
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

  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fixButton_, &QPushButton::clicked, this, [this, fix = std::move(fix)] {
    if (fix) fix(preferName_->currentIndex() == 1 ? PreferName::Game : PreferName::Rom);
  });
  connect(showButton_, &QPushButton::clicked, this, &RomCheckDialog::ShowChosenGame);
  connect(findings_, &QTreeWidget::itemDoubleClicked, this, &RomCheckDialog::ShowChosenGame);
  const auto enableShow = [this] {
    const QTreeWidgetItem* line = findings_->currentItem();
    showButton_->setEnabled(line != nullptr && line->data(0, kGameRole).isValid());
  };
  connect(findings_, &QTreeWidget::currentItemChanged, this, enableShow);
  enableShow();
}

void RomCheckDialog::FollowList(QAbstractItemModel* list, std::function<void()> outdated) {
  StopFollowing();
  const auto changed = [this, outdated = std::move(outdated)] {
    if (!isVisible()) return;
    StopFollowing();
    close();
    if (outdated) outdated();
  };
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

void RomCheckDialog::ShowChosenGame() {
  const QTreeWidgetItem* line = findings_->currentItem();
  if (line == nullptr) return;
  const QVariant game = line->data(0, kGameRole);
  if (game.isValid() && showGame_) showGame_(game.toInt());
}

}  // namespace tessellon::ui
