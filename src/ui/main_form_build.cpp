// SPDX-License-Identifier: GPL-3.0-or-later
// Building the window from the command tables: the list panel with its
// search, the editing panel with its picture views, the buttons, the menus,
// the toolbar and the status bar. Each control gets its caption's language
// slot here, and each button and tool the one action its command has.
#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <cassert>

#include "container/names.h"
#include "language/language_slots.h"
#include "ui/command_icons.h"
#include "ui/game_list_model.h"
#include "ui/game_list_view.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"
#include "ui/speed_button.h"

namespace tessellon::ui {

namespace {

constexpr int kLineHeight = 13;

// Every line of the game list is exactly 13 pixels high.
class FixedLineDelegate : public QStyledItemDelegate {
 public:
  FixedLineDelegate(const GameListModel& model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}
  // The designed line height; with pictures in the list, a picture's.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int height = model_.Thumbnails() ? GameListModel::kThumbnailHeight + 4 : kLineHeight;
    return {QStyledItemDelegate::sizeHint(option, index).width(), height};
  }

 private:
  const GameListModel& model_;
};

}  // namespace

void MainForm::BuildControls() {
  // The list panel and the editing panel share the window through a
  // splitter and share what the window gains: more lines for the list, a
  // larger zoom for the picture.
  // Above them, while it has something to say, the banner of notices.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);
  banner_ = new NoticeBanner(client);
  splitter_ = new QSplitter(Qt::Horizontal, client);
  splitter_->setObjectName(QStringLiteral("MainSplitter"));
  splitter_->setChildrenCollapsible(false);
  splitter_->setContentsMargins(8, 8, 6, 8);
  clientLayout->addWidget(banner_);
  clientLayout->addWidget(splitter_, 1);
  setCentralWidget(client);

  const auto group = [this](const char* name, int slot) {
    auto* box = new QGroupBox(DefaultCaption(slot), splitter_);
    box->setObjectName(QString::fromLatin1(name));
    captions_[slot] = [box](const QString& text) { box->setTitle(text); };
    return box;
  };
  const auto label = [this](QWidget* parent, const char* name, int slot) {
    auto* text = new QLabel(DefaultCaption(slot), parent);
    text->setObjectName(QString::fromLatin1(name));
    captions_[slot] = [text](const QString& caption) { text->setText(caption); };
    return text;
  };

  listGroup_ = group("ListGroup", 54);
  model_ = new GameListModel(document_, this);
  gameList_ = new GameListView(document_, *model_, listGroup_);
  gameList_->setObjectName(QStringLiteral("GameList"));
  gameList_->setItemDelegate(new FixedLineDelegate(*model_, gameList_));
  gameList_->setIconSize(QSize(GameListModel::kThumbnailWidth, GameListModel::kThumbnailHeight));
  gameList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  gameList_->setMinimumSize(160, 80);
  // Lines dragged and dropped move their games, as one step.
  connect(model_, &GameListModel::GamesDropped, this, [this](int target) {
    RunCommand(
        [this, target] { document_.MoveSelectedBefore(static_cast<std::uint32_t>(target)); });
  });
  gameList_->setUniformItemSizes(true);
  gameList_->installEventFilter(this);
  // Shift and Ctrl pick several games for Delete, the moves and Copy name.
  gameList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  gameList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click runs the command even on the line already highlighted; arrow keys
  // select the line they reach. The current line alone, as the list sets it
  // when it gets the focus, selects nothing.
  connect(gameList_, &QListView::clicked, this, [this] { RunCommand(&MainForm::GameListClick); });
  connect(gameList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { RunCommand([this] { ListSelectionChanged(); }); });
  BuildListTools();

  // The search above the list, the moves beside it, the count and the list
  // commands below it.
  auto* listLayout = new QGridLayout(listGroup_);
  listLayout->setContentsMargins(8, 4, 8, 8);
  listLayout->setSpacing(6);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(searchEdit_, 1);
  searchRow->addWidget(filterButton_);
  listLayout->addLayout(searchRow, 0, 0);
  listLayout->addWidget(gameList_, 1, 0);
  // Where no list is open, the list's place says what to do instead.
  emptyHint_ = new QLabel(RussianDefault(kEmptyListSlot), listGroup_);
  emptyHint_->setObjectName(QStringLiteral("EmptyHint"));
  emptyHint_->setAlignment(Qt::AlignCenter);
  emptyHint_->setWordWrap(true);
  emptyHint_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  emptyHint_->setMinimumSize(160, 80);
  emptyHint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  listLayout->addWidget(emptyHint_, 1, 0);
  moveGrid_ = new QGridLayout;
  moveGrid_->setSpacing(6);
  moveGrid_->setRowStretch(4, 1);
  listLayout->addLayout(moveGrid_, 1, 1);
  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(countLabel_, 1);
  listGrid_ = new QGridLayout;
  listGrid_->setSpacing(6);
  bottomRow->addLayout(listGrid_);
  listLayout->addLayout(bottomRow, 2, 0);
  listLayout->setRowStretch(1, 1);
  listLayout->setColumnStretch(0, 1);

  editGroup_ = group("EditGroup", 59);
  auto* nameLabel = label(editGroup_, "GameNameLabel", 60);
  nameEdit_ = new QLineEdit(editGroup_);
  nameEdit_->setObjectName(QStringLiteral("NameEdit"));
  nameEdit_->setMaxLength(static_cast<int>(kMaxGameNameLength));
  nameEdit_->installEventFilter(this);
  nameLabel->setBuddy(nameEdit_);
  // What is typed is the document's pending edit, read by Apply. The box
  // shows the name as it will be stored while the user types: what the
  // console cannot show goes at once. Enter applies.
  // The box's text as it stands, not the signal's: the box may announce
  // typed text after that text was already shown as stored.
  connect(nameEdit_, &QLineEdit::textChanged, this,
          [this] { document_.EditName(nameEdit_->text().toStdString()); });
  connect(nameEdit_, &QLineEdit::textEdited, this, &MainForm::ShowTypedNameAsStored);
  connect(nameEdit_, &QLineEdit::returnPressed, this,
          [this] { action(Command::Apply)->trigger(); });
  auto* imageLabel = label(editGroup_, "ImageNameLabel", 61);
  romWithName_ = new QCheckBox(DefaultCaption(kRomChoiceCaptionSlot), editGroup_);
  romWithName_->setObjectName(QStringLiteral("RomWithName"));
  romWithName_->hide();
  captions_[kRomChoiceCaptionSlot] = [this](const QString& text) { romWithName_->setText(text); };

  // A white panel whose thin flat frame leaves exactly the picture inside.
  auto* imgPanel = new QFrame(editGroup_);
  imgPanel_ = imgPanel;
  imgPanel->setObjectName(QStringLiteral("ImgPanel"));
  imgPanel->setFixedSize(kPictureWidth + 4, kPictureHeight + 4);
  imgPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
  imgPanel->setLineWidth(2);
  QPalette panelColours = imgPanel->palette();
  panelColours.setColor(QPalette::Window, Qt::white);
  panelColours.setColor(QPalette::WindowText, QColor(160, 160, 160));
  imgPanel->setPalette(panelColours);
  imgPanel->setAutoFillBackground(true);

  image_ = new PictureBox(imgPanel);
  image_->setObjectName(QStringLiteral("Image"));
  image_->setGeometry(2, 2, kPictureWidth, kPictureHeight);
  connect(image_, &PictureBox::doubleClicked, this, &MainForm::ImageDblClick);
  // Beside the 1:1 view the same picture enlarged, where there is room.
  zoomed_ = new ZoomedPicture(editGroup_);
  zoomed_->setObjectName(QStringLiteral("ZoomedImage"));
  connect(zoomed_, &ZoomedPicture::doubleClicked, this, &MainForm::ImageDblClick);
  // Pictures may be dropped on either view or the frame; the window takes
  // list files dropped anywhere else.
  setAcceptDrops(true);
  for (QWidget* box : {static_cast<QWidget*>(imgPanel), static_cast<QWidget*>(image_),
                       static_cast<QWidget*>(zoomed_)}) {
    box->setAcceptDrops(true);
    box->installEventFilter(this);
  }

  // The divider shows its bottom line only.
  auto* bevel = new QFrame(editGroup_);
  bevel->setObjectName(QStringLiteral("Bevel"));
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  auto* editLayout = new QVBoxLayout(editGroup_);
  editLayout->setContentsMargins(8, 4, 8, 8);
  editLayout->setSpacing(6);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel);
  nameRow->addStretch(1);
  nameRow->addWidget(romWithName_);
  editLayout->addLayout(nameRow);
  editLayout->addWidget(nameEdit_);
  editLayout->addWidget(imageLabel);
  auto* pictureRow = new QHBoxLayout;
  pictureRow->addWidget(imgPanel, 0, Qt::AlignTop);
  pictureRow->addWidget(zoomed_, 1);
  editLayout->addLayout(pictureRow, 1);
  editGrid_ = new QGridLayout;
  editGrid_->setSpacing(6);
  editLayout->addLayout(editGrid_);
  editLayout->addWidget(bevel);
  applyRow_ = new QVBoxLayout;
  editLayout->addLayout(applyRow_);

  splitter_->addWidget(listGroup_);
  splitter_->addWidget(editGroup_);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 1);
}

void MainForm::BuildListTools() {
  // The search filters as one types; the button beside it holds the filters
  // and the pictures' toggle; the count stands in the free corner below.
  searchEdit_ = new QLineEdit(listGroup_);
  searchEdit_->setObjectName(QStringLiteral("SearchEdit"));
  searchEdit_->setClearButtonEnabled(true);
  connect(searchEdit_, &QLineEdit::textChanged, this, [this] { ApplyListFilter(); });

  // A plain button: the speed buttons are the window's tool buttons.
  filterButton_ = new QPushButton(listGroup_);
  filterButton_->setObjectName(QStringLiteral("FilterButton"));
  filterButton_->setFixedWidth(28);
  filterButton_->setText(QStringLiteral("\u2261"));  // ≡
  auto* menu = new QMenu(filterButton_);
  for (std::size_t i = 0; i < listOptions_.size(); ++i) {
    if (i == static_cast<std::size_t>(ListOption::Pictures)) menu->addSeparator();
    listOptions_[i] = menu->addAction(QString());
    listOptions_[i]->setCheckable(true);
  }
  filterButton_->setMenu(menu);
  for (ListOption option : {ListOption::NoPicture, ListOption::NoRom, ListOption::SameName}) {
    connect(listOption(option), &QAction::toggled, this, [this] { ApplyListFilter(); });
  }
  connect(listOption(ListOption::Pictures), &QAction::toggled, this, [this](bool on) {
    model_->SetThumbnails(on);
    gameList_->doItemsLayout();
    StoreSettings();
  });

  countLabel_ = new QLabel(listGroup_);
  countLabel_->setObjectName(QStringLiteral("GameCount"));
  countLabel_->setWordWrap(true);
  countLabel_->setMinimumWidth(60);
  countLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetListViewTexts(listTexts_);
}

void MainForm::BuildButtons() {
  for (const ButtonRow& row : kButtons) {
    QWidget* panel = row.panel == Panel::Edit ? editGroup_ : listGroup_;
    auto* button = new SpeedButton(panel);
    button->setObjectName(QString::fromLatin1(row.objectName));
    button->setIcon(CommandIcon(CommandInfo(row.command).glyph));
    if (row.command == Command::Apply) {
      applyRow_->addWidget(button);
    } else {
      QGridLayout* grid = row.panel == Panel::Moves  ? moveGrid_
                          : row.panel == Panel::List ? listGrid_
                                                     : editGrid_;
      grid->addWidget(button, row.row, row.column);
    }
    QAction* item = actions_[static_cast<std::size_t>(row.command)];
    if (row.slot >= 0) {
      button->setText(DefaultCaption(row.slot));
      captions_[row.slot] = [button](const QString& text) { button->setText(text); };
    } else {
      // An icon alone says what it does in a tooltip: its menu item's caption.
      button->setToolTip(item->toolTip());
      connect(item, &QAction::changed, button,
              [button, item] { button->setToolTip(item->toolTip()); });
    }
    // A button runs what its menu item runs, when its menu item may run.
    connect(button, &SpeedButton::clicked, item, &QAction::trigger);
    connect(item, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(item->isEnabled());
  }
}

void MainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  std::map<Menu, QMenu*> menus;
  for (const MenuRow& row : kMenus) {
    QMenu* menu = bar->addMenu(DefaultCaption(row.slot));
    menu->setObjectName(QString::fromLatin1(row.objectName));
    captions_[row.slot] = [menu](const QString& text) { menu->setTitle(text); };
    menus[row.menu] = menu;
  }
  for (const CommandRow& row : kCommands) {
    auto* item = new QAction(CommandIcon(row.glyph), DefaultCaption(row.slot), this);
    item->setObjectName(QString::fromLatin1(row.objectName));
    item->setShortcut(Shortcut(row.command));
    item->setShortcutContext(Qt::WindowShortcut);
    QMenu* menu = MenuOf(row, menus);
    if (row.separatorBefore) menu->addSeparator();
    menu->addAction(item);
    if (row.check != Check::None) item->setCheckable(true);
    if (row.check == Check::OneOf) {
      QActionGroup*& group = choiceGroups_[row.submenu];
      if (group == nullptr) group = new QActionGroup(this);
      group->addAction(item);
    }
    captions_[row.slot] = [item](const QString& text) { item->setText(text); };
    connect(item, &QAction::triggered, this, [this, command = row.command, handler = row.handler] {
      RunCommand([this, command, handler] {
        const editor::RunFacts before = FactsNow();
        lastOutcome_.reset();
        if (AskBeforeRunning(command)) handler(*this);
        ShowWhatRan(command, before);
      });
    });
    actions_[static_cast<std::size_t>(row.command)] = item;
  }
}

QMenu* MainForm::MenuOf(const CommandRow& row, std::map<Menu, QMenu*>& menus) {
  if (row.submenu == Submenu::None) return menus[row.menu];
  QMenu*& submenu = submenus_[row.submenu];
  if (submenu != nullptr) return submenu;
  for (const SubmenuRow& sub : kSubmenus) {
    if (sub.submenu != row.submenu) continue;
    QMenu* parent = menus[sub.menu];
    if (sub.separatorBefore) parent->addSeparator();
    submenu = parent->addMenu(DefaultCaption(sub.slot));
    submenu->setObjectName(QString::fromLatin1(sub.objectName));
    captions_[sub.slot] = [submenu](const QString& text) { submenu->setTitle(text); };
  }
  assert(submenu != nullptr && "every submenu has its row");
  return submenu;
}

void MainForm::BuildToolBar() {
  // The common commands, as the menu items themselves: one action, one
  // enabled state. The desktop's icon theme draws them where it has the
  // icon; our own drawings stand in elsewhere.
  struct ToolRow {
    Command command;
    const char* themeIcon;
  };
  static constexpr ToolRow kTools[] = {
      {Command::Open, "document-open"},
      {Command::Save, "document-save"},
      {Command::Undo, "edit-undo"},
      {Command::Redo, "edit-redo"},
      {Command::AddGame, "list-add"},
      {Command::DeleteGame, "list-remove"},
      {Command::LoadImage, "insert-image"},
      {Command::Apply, "dialog-ok-apply"},
      {Command::ImportImages, "document-import"},
      {Command::ImportList, "document-import"},
      {Command::ImportGames, "document-import"},
  };
  toolBar_ = addToolBar(QString());
  toolBar_->setObjectName(QStringLiteral("MainToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(16, 16));
  for (const ToolRow& tool : kTools) {
    QAction* item = action(tool.command);
    if (tool.command == Command::Undo || tool.command == Command::AddGame ||
        tool.command == Command::ImportImages) {
      toolBar_->addSeparator();
    }
    item->setIcon(QIcon::fromTheme(QString::fromLatin1(tool.themeIcon), item->icon()));
    toolBar_->addAction(item);
  }
}

void MainForm::BuildStatusBar() {
  statusLine_ = new QLabel(this);
  statusLine_->setObjectName(QStringLiteral("StatusLine"));
  statusCount_ = new QLabel(this);
  statusCount_->setObjectName(QStringLiteral("StatusCount"));
  statusFile_ = new QLabel(this);
  statusFile_->setObjectName(QStringLiteral("StatusFile"));
  statusBar()->addWidget(statusLine_, 1);
  statusBar()->addPermanentWidget(statusCount_);
  statusBar()->addPermanentWidget(statusFile_);
}

}  // namespace tessellon::ui
