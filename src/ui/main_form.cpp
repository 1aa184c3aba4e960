// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QUrl>
#include <cassert>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <variant>

#include "batch/folder_listing.h"
#include "container/file_names.h"
#include "container/mdb_file.h"
#include "container/mdb_salvage.h"
#include "container/names.h"
#include "container/save_history.h"
#include "language/language_slots.h"
#include "language/reports.h"
#include "picture_io/bitmap_image.h"
#include "picture_io/file_picture_reader.h"
#include "picture_io/picture_file.h"
#include "ui/card_commands.h"
#include "ui/game_list_model.h"
#include "ui/game_list_view.h"
#include "ui/picture_box.h"
#include "ui/speed_button.h"
#include "ui/window_settings.h"

namespace tessellon::ui {

namespace {

constexpr int kClientWidth = 683;
constexpr int kClientHeight = 349;
constexpr int kFontPixels = 11;
constexpr int kLineHeight = 13;
// What a window manager's title bar and borders usually add: kept free when
// the window is placed, so that all of it lands on the screen.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// Open dialogs list both letter cases: file systems here compare names exactly,
// and the console's own file is usually called MDB.DAT.
const QString kOpenMdbFilter = QStringLiteral("MDB.DAT (*.dat *.DAT)");
const QString kSaveMdbFilter = QStringLiteral("*.DAT (*.DAT)");
const QString kSaveMdbSuffix = QStringLiteral("DAT");
const QString kOpenPictureFilter = QStringLiteral(
    "BMP/JPG/GIF/PNG (*.bmp *.jpg *.jpeg *.gif *.png *.BMP *.JPG *.JPEG *.GIF *.PNG);;"
    "Windows Bitmap (BMP) (*.bmp *.BMP);;"
    "Joint Photographic Experts Group (JPEG) (*.jpg *.jpeg *.JPG *.JPEG);;"
    "Graphics Interchange Format (GIF) (*.gif *.GIF);;"
    "Portable Network Graphics (PNG) (*.png *.PNG)");
const QString kSavePictureFilter = QStringLiteral(
    "Windows Bitmap (BMP) (*.bmp);;"
    "Joint Photographic Experts Group (JPEG) (*.jpg);;"
    "Graphics Interchange Format (GIF) (*.gif);;"
    "Portable Network Graphics (PNG) (*.png)");

// The formats of the save-picture filter's entries, in their order (1 to 4).
constexpr PictureFormat kSavedPictureFormats[] = {PictureFormat::Bmp, PictureFormat::Jpeg,
                                                  PictureFormat::Gif, PictureFormat::Png};

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The name a picture saved as `format` gets: the format's extension is
// appended unless the name already ends in exactly it; nothing is replaced.
std::string SavedPicturePath(std::string path, PictureFormat format) {
  static constexpr const char* kExtensions[] = {".bmp", ".jpg", ".gif", ".png"};
  const std::string_view extension = kExtensions[static_cast<int>(format)];
  // Only an exact match counts: photo.jpeg saved as JPEG becomes photo.jpeg.jpg.
  if (FileExtension(path) != extension) path += extension;
  return path;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The one local file a drag carries, or an empty string for anything else
// (several files, a remote address, text).
QString DraggedLocalFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

bool IsLibraryFileName(const QString& path) { return editor::IsListFileName(ToPath(path)); }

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

// How an outcome that went wrong is shown: a box with texts from the table.
struct Box {
  BoxKind kind;
  MessageId text;
  MessageId caption;
  // A system error: the box names the file and gives the system's reason.
  bool namesFile = false;
};

std::optional<Box> BoxFor(editor::Status status) {
  using editor::Status;
  switch (status) {
    case Status::InvalidFile:
      return Box{BoxKind::Error, MsgInvalidFile, CapInvalidFile, true};
    case Status::ReadError:
      return Box{BoxKind::Error, MsgFileLoadError, CapFileLoadError, true};
    case Status::WriteFailure:
    case Status::ChangedOnDisk:
      return Box{BoxKind::Error, MsgFileSaveError, CapFileSaveError, true};
    case Status::PictureUnreadable:
      return Box{BoxKind::Error, MsgPictureLoadError, CapPictureLoadError, true};
    case Status::PictureTooSmall:
      return Box{BoxKind::Error, MsgPictureTooSmall, CapPictureTooSmall};
    default:
      return std::nullopt;
  }
}

// A system error names the file it concerns, then the system's own reason.
QString NamingFile(const QString& text, const QString& file, const std::string& reason) {
  return QString::fromStdString(tessellon::NamingFile(
      text.toStdString(), QDir::toNativeSeparators(file).toStdString(), reason));
}

}  // namespace

MainForm::MainForm(DialogService& dialogs, editor::EditorDocument& document,
                   LanguageStep languageStep, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), document_(document) {
  // The document reads picture files with the window's decoders.
  document_.UsePictureReader(std::make_shared<FilePictureReader>());
  // A launcher that finds no viewer says so only after Help has returned.
  documentOpener_ = DesktopDocumentOpener([window = QPointer<MainForm>(this)](const QUrl& url) {
    if (window == nullptr) return;
    const HelpOutcome outcome{HelpResult::NoViewer, url.toLocalFile(), {}};
    window->dialogs_.Ask(window, BoxKind::Error, HelpFailureMessage(outcome, window->helpTexts_),
                         window->helpTexts_.caption);
  });
  setObjectName(QStringLiteral("MainForm"));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(kFontPixels);
  setFont(font);

  BuildControls();
  BuildMenu();
  BuildButtons();
  BuildStatusBar();
  BuildToolBar();

  // The window opens where it was left, else at its designed size (the
  // client area, below the menu) wholly on the screen; it grows and
  // maximises like any other.
  const QSize designed(kClientWidth, kClientHeight + menuBar()->sizeHint().height() +
                                         toolBar_->sizeHint().height() +
                                         statusBar()->sizeHint().height());
  resize(designed);
  const QSettings placement;
  if (!restoreGeometry(placement.value(kWindowGeometryKey).toByteArray())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      setGeometry(OpeningGeometry(designed, kFrameAllowance, screen->availableGeometry()));
    }
  }
  splitter_->restoreState(placement.value(kSplitterStateKey).toByteArray());

  TakeStoredSettings();
  FormCreate(languageStep);
  // The document may already hold a list.
  document_.SetListener(this);
  RowsChanged({{editor::ListChange::Reset}});
  PendingEditChanged();
}

MainForm::~MainForm() { document_.SetListener(nullptr); }

QLabel* MainForm::imageLabel() const { return image_; }

void MainForm::BuildControls() {
  // The list panel and the editing panel share the window through a
  // splitter and share what the window gains: more lines for the list, a
  // larger zoom for the picture.
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("MainSplitter"));
  splitter_->setChildrenCollapsible(false);
  splitter_->setContentsMargins(8, 8, 6, 8);
  setCentralWidget(splitter_);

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

void MainForm::SetListViewTexts(ListViewTexts texts) {
  listTexts_ = std::move(texts);
  searchEdit_->setPlaceholderText(listTexts_.search);
  searchEdit_->setAccessibleName(listTexts_.search);
  filterButton_->setToolTip(listTexts_.filters);
  filterButton_->setAccessibleName(listTexts_.filters);
  listOption(ListOption::NoPicture)->setText(listTexts_.noPicture);
  listOption(ListOption::NoRom)->setText(listTexts_.noRom);
  listOption(ListOption::SameName)->setText(listTexts_.sameName);
  listOption(ListOption::Pictures)->setText(listTexts_.pictures);
  ShowGameCount();
}

void MainForm::ApplyListFilter() {
  ListFilter filter;
  filter.search = searchEdit_->text().toStdString();
  filter.noPicture = listOption(ListOption::NoPicture)->isChecked();
  filter.noRom = listOption(ListOption::NoRom)->isChecked();
  filter.sameName = listOption(ListOption::SameName)->isChecked();
  std::vector<std::string> roms;
  // Games without ROM need the list's card folder, remembered by the check.
  if (filter.noRom) {
    const std::string folder = RememberedRomFolder(document_.FilePath());
    if (!folder.empty()) roms = ListFolder(folder).names;
  }
  {
    const QScopedValueRollback<bool> reflecting(reflecting_, true);
    model_->SetFilter(filter, std::move(roms));
  }
  SyncHighlight();
  ShowGameCount();
}

void MainForm::ShowGameCount() {
  if (countLabel_ == nullptr) return;
  const QLocale locale;
  const QString total = locale.toString(static_cast<qulonglong>(document_.Count()));
  countLabel_->setText(model_->Filtered()
                           ? listTexts_.gamesShown.arg(locale.toString(model_->rowCount()), total)
                           : listTexts_.gamesCount.arg(total));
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
      button->setToolTip(item->text());
      connect(item, &QAction::changed, button,
              [button, item] { button->setToolTip(item->text()); });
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

void MainForm::FormCreate(const LanguageStep& languageStep) {
  if (languageStep) languageStep(*this);
  nameEdit_->setToolTip(messages_.Text(MsgAllowedChars));
  UpdateTitle();
}

void MainForm::UpdateTitle() {
  LanguageTexts texts;
  texts.Set(kWindowTitleSlot, messages_.Text(MsgWindowTitle).toStdString());
  texts.Set(kUntitledSlot, fileTexts_.untitled.toStdString());
  setWindowTitle(
      QString::fromStdString(WindowTitle(texts, document_.FilePath(), document_.Modified())));
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // In the list, Delete deletes the selected games and F2 goes to the name
  // box to rename the current one, as in a file manager.
  if (watched == gameList_ && type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
      if (action(Command::DeleteGame)->isEnabled()) action(Command::DeleteGame)->trigger();
      return true;
    }
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F2) {
      if (nameEdit_->isEnabled()) {
        nameEdit_->setFocus(Qt::ShortcutFocusReason);
        nameEdit_->selectAll();
      }
      return true;
    }
  }
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    // The name box takes dropped text for itself, but a list file dropped on
    // it opens like anywhere else in the window.
    if (watched == imgPanel_ || watched == image_ || watched == zoomed_ ||
        (watched == nameEdit_ && IsLibraryFileName(DraggedLocalFile(drop->mimeData())))) {
      HandleDrop(watched, drop);
      return true;
    }
  }
  // In the name box its own editing keys act on the text (Ctrl+Z undoes the
  // typing, Ctrl+Home moves the caret); every other shortcut runs its command
  // wherever the command can run, though the box would keep some for itself.
  if (watched == nameEdit_ && type == QEvent::ShortcutOverride) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    if (editor::IsTextEditingKey(pressed.toString(QKeySequence::PortableText).toStdString())) {
      event->accept();
      return true;
    }
    for (const QAction* item : actions_) {
      if (item->isEnabled() && item->shortcut() == pressed) {
        event->ignore();
        return true;
      }
    }
  }
  // A one-line box has no lines above or below: Shift+Up and Shift+Down
  // select to its start and its end, as in a browser's text field.
  if (watched == nameEdit_ && type == QEvent::KeyPress) {
    const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
    if (pressed == QKeyCombination(Qt::SHIFT, Qt::Key_Up)) {
      nameEdit_->home(true);
      return true;
    }
    if (pressed == QKeyCombination(Qt::SHIFT, Qt::Key_Down)) {
      nameEdit_->end(true);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainForm::SetCaption(int slot, const QString& text) {
  if (const auto it = captions_.find(slot); it != captions_.end()) it->second(text);
}

void MainForm::RunCommand(Handler handler) {
  RunCommand([this, handler] { (this->*handler)(); });
}

void MainForm::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
  // Choices that no announcement covers (the colour reduction) may change
  // what may run.
  UpdateActions();
}

void MainForm::UpdateActions() {
  for (const CommandRow& row : kCommands) {
    action(row.command)->setEnabled(editor::CanRun(document_, row.command));
  }
  UpdateRomChoice();
  UpdateTitle();
  UpdateStatusBar();
}

// --- The toolbar and the status bar ----------------------------------------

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

editor::RunFacts MainForm::FactsNow() const {
  editor::RunFacts facts;
  facts.countBefore = document_.Count();
  facts.modifiedBefore = document_.Modified();
  facts.pathBefore = document_.FilePath();
  return facts;
}

void MainForm::ShowWhatRan(Command command, editor::RunFacts facts) {
  facts.countAfter = document_.Count();
  facts.modifiedAfter = document_.Modified();
  facts.pathAfter = document_.FilePath();
  facts.outcome = lastOutcome_ ? &*lastOutcome_ : nullptr;
  statusLine_->setText(SummaryText(editor::SummariseRun(command, facts), statusTexts_));
  lastOutcome_.reset();
}

void MainForm::UpdateStatusBar() {
  if (statusCount_ == nullptr) return;
  // The hint stands in the list's place only while no list is open: a
  // list emptied by the user is still a list to add games to.
  const bool noList = document_.Count() == 0 && document_.FilePath().empty();
  emptyHint_->setVisible(noList);
  gameList_->setVisible(!noList);
  const QLocale locale;
  QString count =
      listTexts_.gamesCount.arg(locale.toString(static_cast<qulonglong>(document_.Count())));
  const std::size_t selected = document_.Selected().rows.size();
  if (selected > 0) {
    count += QStringLiteral(", ") +
             statusTexts_.selected.arg(locale.toString(static_cast<qulonglong>(selected)));
  }
  statusCount_->setText(count);
  const std::string& path = document_.FilePath();
  statusFile_->setText(path.empty() ? fileTexts_.untitled
                                    : QDir::toNativeSeparators(QString::fromStdString(path)));
}

void MainForm::SetStatusTexts(StatusTexts texts) {
  statusTexts_ = std::move(texts);
  emptyHint_->setText(statusTexts_.emptyList);
  UpdateStatusBar();
}

void MainForm::UpdateRomChoice() {
  if (romWithName_ == nullptr) return;
  if (document_.FilePath() != romChoiceList_) {
    romChoiceList_ = document_.FilePath();
    romWithName_->setChecked(false);
  }
  const std::string folder = RememberedRomFolder(document_.FilePath());
  romWithName_->setVisible(!folder.empty());
  romWithName_->setToolTip(
      QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder))));
}

void MainForm::ReportUnhandledError(const QString& message) {
  dialogs_.Ask(this, BoxKind::Error, message, QString::fromLatin1(kApplicationTitle));
}

bool MainForm::MayExportTo(const std::string& file, FileKind kind) {
  const QString shown = QFile::decodeName(QByteArray::fromStdString(file));
  // The open list, or any other, is never what an export replaces: there is
  // no question to say Yes to by mistake. Anything else the user is asked about.
  if (kind != FileKind::List && FileKindAt(file) == FileKind::List) {
    ReportUnhandledError(QString(fileTexts_.notReplaced).replace(QLatin1String("%1"), shown));
    return false;
  }
  return MayReplace(shown);
}

bool MainForm::MayReplace(const QString& file) {
  return MayReplaceFile(dialogs_, this, file, fileTexts_.replaceFile,
                        messages_.Text(CapSaveChanges));
}

BoxAnswer MainForm::Ask(BoxKind kind, MessageId text, MessageId caption) {
  // Read when shown, so replaced texts take effect everywhere.
  return dialogs_.Ask(this, kind, messages_.Text(text), messages_.Text(caption));
}

std::string MainForm::ReasonOf(const editor::Outcome& outcome) const {
  return ReasonText(reasonTexts_, outcome.coded, outcome.reason);
}

void MainForm::Report(const editor::Outcome& outcome, const QString& file) {
  Note(outcome);
  using editor::Status;
  if (const std::optional<Box> box = BoxFor(outcome.status)) {
    const QString& text = messages_.Text(box->text);
    dialogs_.Ask(this, box->kind, box->namesFile ? NamingFile(text, file, ReasonOf(outcome)) : text,
                 messages_.Text(box->caption));
  } else if (outcome.status == Status::CreateFailure) {
    // The system's own words, as for any error no command handles.
    ReportUnhandledError(NamingFile({}, file, ReasonOf(outcome)));
  } else if (outcome.status == Status::ListFull) {
    // Said as the imports say it, in the window's language: one game not added.
    dialogs_.Ask(this, BoxKind::Warning, QString(passedOverTexts_.listFull).arg(1),
                 messages_.Text(MsgWindowTitle));
  } else if (outcome.status == Status::TooManyGames) {
    dialogs_.Ask(this, BoxKind::Error, FromUtf8(ReasonOf(outcome)),
                 messages_.Text(CapFileSaveError));
  }
  if (outcome.Has(editor::Warning::PictureCut)) {
    Ask(BoxKind::Warning, MsgPictureTooLarge, CapPictureTooLarge);
  }
  if (outcome.Has(editor::Warning::HistoryNotKept)) {
    dialogs_.Ask(this, BoxKind::Warning, NamingFile(fileTexts_.historyNotKept, {}, outcome.reason),
                 QString::fromLatin1(kApplicationTitle));
  }
}

// --- Showing the document ---------------------------------------------------

void MainForm::RowsChanged(const std::vector<editor::ListChange>& changes) {
  {
    const QScopedValueRollback<bool> reflecting(reflecting_, true);
    model_->Apply(changes);
  }
  // The view moved its highlight with the rows; the document's selection holds.
  SyncHighlight();
  ShowGameCount();
  UpdateActions();
}

void MainForm::SelectionChanged() {
  if (!followingList_) SyncHighlight();
  UpdateActions();
}

void MainForm::PendingEditChanged() {
  const editor::PendingEdit& pending = document_.Pending();
  const QString name = QString::fromStdString(pending.name);
  if (nameEdit_->text() != name) {
    // The box shows the document's edit; that is no typing of the user's.
    const QSignalBlocker quiet(nameEdit_);
    nameEdit_->setText(name);
    // A long name shows its start, as the list does.
    nameEdit_->setCursorPosition(0);
  }
  image_->setPixmap(QPixmap::fromImage(ToQImage(pending.picture)));
  zoomed_->SetPixmap(image_->pixmap());
  // A picture that another program changed in the file shows black. Why is
  // said once per opened file, after the command that showed it: a box here
  // would run its own events in the middle of the document's announcement.
  if (pending.pictureRead == editor::Status::ChangedOnDisk && !changedPictureTold_) {
    changedPictureTold_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, file = QFile::decodeName(QByteArray::fromStdString(document_.FilePath()))] {
          TellOfChangedPicture(file);
        },
        Qt::QueuedConnection);
  }
  UpdateActions();
}

void MainForm::SyncHighlight() {
  const QScopedValueRollback<bool> reflecting(reflecting_, true);
  QItemSelectionModel* selection = gameList_->selectionModel();
  if (!document_.HasCurrent()) {
    selection->clear();
    return;
  }
  // Under a search, a game the view does not show has no line to highlight.
  const int currentLine = model_->LineOf(document_.Current());
  if (currentLine < 0) {
    selection->clear();
    return;
  }
  const QModelIndex line = model_->index(currentLine);
  const std::vector<int>& rows = document_.Selected().rows;
  if (rows.size() <= 1) {
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
  } else {
    QItemSelection lines;
    for (const int row : rows) {
      const int shown = model_->LineOf(row);
      if (shown >= 0) lines.select(model_->index(shown), model_->index(shown));
    }
    selection->select(lines, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(line, QItemSelectionModel::NoUpdate);
  }
  gameList_->scrollTo(line);
}

void MainForm::ShowGame(int index) {
  if (!document_.IsRow(index)) return;
  // Picked again, the game is shown as stored.
  const bool again = document_.Current() == index && document_.Selected().rows.size() == 1;
  document_.Select(index);
  if (again) document_.DiscardPendingEdit();
}

void MainForm::ListSelectionChanged() {
  if (reflecting_) return;
  const QScopedValueRollback<bool> following(followingList_, true);
  const QItemSelectionModel* selection = gameList_->selectionModel();
  const QModelIndexList rows = selection->selectedRows();
  // Another game would take the panel: its unapplied edit is asked about
  // first, and Cancel brings the list back to the game it shows.
  // The panel shows a selected game: the line the keyboard or the mouse is
  // on, or the first selected one when that line was just deselected.
  int current = rows.empty() ? -1 : model_->DocumentRow(rows.front().row());
  if (rows.contains(selection->currentIndex())) {
    current = model_->DocumentRow(selection->currentIndex().row());
  }
  const bool asked = editor::AsksBeforeSelecting(document_, current);
  if (asked && !PendingEditQuery()) {
    SyncHighlight();
    return;
  }
  if (rows.size() > 1) {
    // Several games: the panel shows the one the keyboard or the mouse is on.
    std::vector<int> selected;
    for (const QModelIndex& line : rows) selected.push_back(model_->DocumentRow(line.row()));
    document_.SelectRows(current, std::move(selected));
  } else if (rows.size() == 1) {
    document_.Select(model_->DocumentRow(rows.front().row()));
  } else {
    // The last highlighted line was deselected: no game is current, so no
    // command acts on one the user cannot see selected.
    document_.Select(-1);
  }
  // Apply showed the list its earlier game again, which the user had left.
  if (asked) SyncHighlight();
}

void MainForm::GameListClick() {
  const QModelIndexList rows = gameList_->selectionModel()->selectedRows();
  // The shown game picked again is shown as stored, unless that would drop
  // an edit the user kept.
  if (rows.size() == 1 && !document_.Pending().unapplied) {
    ShowGame(model_->DocumentRow(rows.front().row()));
  }
}

void MainForm::ShowTypedNameAsStored(const QString& text) {
  const QString stored = QString::fromStdString(document_.TypedNamePreview(text.toStdString()));
  if (stored == text) return;
  // The cursor stays after what was typed before it.
  const qsizetype cursor =
      QString::fromStdString(
          document_.TypedNamePreview(text.left(nameEdit_->cursorPosition()).toStdString()))
          .size();
  nameEdit_->setText(stored);
  nameEdit_->setCursorPosition(static_cast<int>(std::min(cursor, stored.size())));
}

// --- List commands ----------------------------------------------------------

void MainForm::AddButtonClick() { Report(document_.Add()); }

void MainForm::InsertButtonClick() { Report(document_.Insert()); }

void MainForm::DeleteButtonClick() {
  // Several games: the question says how many, and which when they are few.
  const std::vector<int>& rows = document_.Selected().rows;
  QString question = messages_.Text(MsgConfirmDelete);
  if (rows.size() > 1) {
    question = QString(fileTexts_.deleteSeveral)
                   .replace(QLatin1String("%1"), QString::number(rows.size()));
    if (rows.size() <= kNamedDeletes) {
      question += u'\n';
      for (const int row : rows) question += u'\n' + QString::fromStdString(document_.Name(row));
    }
  }
  if (dialogs_.Ask(this, BoxKind::Question, question, messages_.Text(CapConfirmDelete)) !=
      BoxAnswer::Yes) {
    return;
  }
  document_.Delete();
}

void MainForm::DeleteAllButtonClick() {
  if (Ask(BoxKind::Question, MsgConfirmDeleteAll, CapConfirmDeleteAll) != BoxAnswer::Yes) return;
  document_.DeleteAll();
}

void MainForm::UpButtonClick() { Note(document_.MoveUp()); }

void MainForm::DownButtonClick() { Note(document_.MoveDown()); }

void MainForm::TopButtonClick() { Note(document_.MoveTop()); }

void MainForm::BottomButtonClick() { Note(document_.MoveBottom()); }

void MainForm::SaveButtonClick() { Note(ApplyPanel()); }

editor::Outcome MainForm::ApplyPanel() {
  // A new name takes the ROM file along only when the user chose so.
  editor::Outcome applied =
      document_.ApplyPending(!romWithName_->isHidden() && romWithName_->isChecked()
                                 ? RememberedRomFolder(document_.FilePath())
                                 : std::string());
  if (applied.status == editor::Status::FileRefused) {
    dialogs_.Ask(this, BoxKind::Warning, QString::fromLocal8Bit(applied.reason),
                 messages_.Text(CapFileSaveError));
  }
  // Nothing of the typed name could be stored: the game is called NewGame.
  if (applied.Has(editor::Warning::PlaceholderName)) {
    dialogs_.Ask(this, BoxKind::Warning, PlaceholderNamesText(passedOverTexts_),
                 messages_.Text(MsgWindowTitle));
  }
  return applied;
}

// The panel keeps what it showed; no game is current until the user picks one.
void MainForm::NSortClick() { Note(document_.SortBy(sortChoices_)); }

void MainForm::NUndoClick() { ReportFileSteps(Note(document_.Undo())); }

void MainForm::NTidyNamesClick() { RunTidyNames(*this, nameToolTexts_); }

void MainForm::NFindDuplicatesClick() { RunFindDuplicates(*this, nameToolTexts_); }

void MainForm::NRegionOrderClick() {
  RegionOrderDialog dialog(RegionOrderSetting(interfaceLanguage_), interfaceLanguage_,
                           regionOrderTexts_, DialogTitle(action(Command::RegionOrder)->text()),
                           this);
  if (dialog.exec() == QDialog::Accepted) StoreRegionOrder(dialog.Order(), interfaceLanguage_);
}

void MainForm::NRedoClick() { ReportFileSteps(Note(document_.Redo())); }

void MainForm::ReportFileSteps(const editor::Outcome& outcome) {
  if (outcome.status == editor::Status::FileRefused || outcome.Has(editor::Warning::FilesLeft)) {
    dialogs_.Ask(this, BoxKind::Warning, QString::fromLocal8Bit(outcome.reason),
                 messages_.Text(CapFileSaveError));
  }
}

// --- Picture commands -------------------------------------------------------

void MainForm::LoadButtonClick() {
  const QString path = dialogs_.OpenFile(this, {kOpenPictureFilter, {}});
  if (!path.isEmpty()) LoadPictureFrom(path);
}

void MainForm::LoadPictureFrom(const QString& path) {
  const editor::PictureOutcome taken = document_.LoadPendingPicture(ToPath(path));
  Report(taken.outcome, path);
}

void MainForm::ImageDblClick() { action(Command::LoadImage)->trigger(); }

void MainForm::SavePicButtonClick() {
  int entry = 1;
  const QString path = dialogs_.SaveFile(this, {kSavePictureFilter, {}}, &entry);
  if (path.isEmpty()) return;
  if (entry < 1 || entry > 4) entry = 1;
  const PictureFormat format = kSavedPictureFormats[entry - 1];
  const std::string file = SavedPicturePath(ToPath(path), format);
  const QString shownFile = QFile::decodeName(QByteArray::fromStdString(file));
  if (!MayExportTo(file, FileKind::Picture)) return;
  const PictureSaveResult saved = SavePictureFile(imageBitmap(), file, format);
  if (!saved.Ok()) ReportUnhandledError(NamingFile({}, shownFile, saved.reason));
}

void MainForm::CopyButtonClick() {
  QGuiApplication::clipboard()->setImage(ToQImage(imageBitmap()));
}

void MainForm::NCopyNameClick() {
  QStringList names;
  for (const int row : document_.Selected().rows) {
    names << QString::fromStdString(document_.Name(row));
  }
  QGuiApplication::clipboard()->setText(names.join(QLatin1Char('\n')));
}

void MainForm::PastePicButtonClick() {
  if (Ask(BoxKind::Question, MsgConfirmReplacePicture, CapConfirmReplacePicture) !=
      BoxAnswer::Yes) {
    return;
  }
  // A pasted picture meets the rules a loaded one meets, with the same
  // messages: too small is refused, a larger one cut by Crop is warned of.
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return;
  Report(document_.PastePendingPicture(FromQImage(image)).outcome);
}

// --- Picture choices and settings ----------------------------------------

void MainForm::TakeStoredSettings() {
  const QSettings settings;
  const WindowSettings stored = ReadWindowSettings(settings);
  PictureChoices choices = document_.Choices();
  choices.placement = stored.choices.placement;
  choices.reduction = stored.choices.reduction;
  choices.dither = stored.choices.dither;
  choices.background = stored.choices.background;
  document_.SetChoices(choices);
  MdbSaveOptions save = stored.save;
  save.historyFolder = DefaultHistoryFolder();
  document_.SetSaveOptions(save);

  const Command placement = choices.placement == Placement::Fit    ? Command::PlaceFit
                            : choices.placement == Placement::Fill ? Command::PlaceFill
                                                                   : Command::PlaceCrop;
  action(placement)->setChecked(true);
  const bool best = choices.reduction == ColourReduction::Best;
  action(best ? Command::ReduceBest : Command::ReduceClassic)->setChecked(true);
  action(Command::Dither)->setChecked(choices.dither);
  action(Command::KeepOriginal)->setChecked(stored.save.keepOriginal);
  sortChoices_ = stored.sort;
  action(Command::SortNatural)->setChecked(stored.sort.natural);
  action(Command::SortIgnoreArticles)->setChecked(stored.sort.ignoreArticles);
  document_.SetTransliterateTyped(stored.transliterateTyped);
  action(Command::TransliterateTyped)->setChecked(stored.transliterateTyped);
  listOption(ListOption::Pictures)->setChecked(stored.listPictures);
}

void MainForm::StoreSettings() {
  QSettings settings;
  WriteWindowSettings(
      settings, {document_.Choices(), document_.SaveOptions(), sortChoices_,
                 document_.TransliterateTyped(), listOption(ListOption::Pictures)->isChecked()});
}

void MainForm::NameChoiceClick() {
  sortChoices_.natural = action(Command::SortNatural)->isChecked();
  sortChoices_.ignoreArticles = action(Command::SortIgnoreArticles)->isChecked();
  document_.SetTransliterateTyped(action(Command::TransliterateTyped)->isChecked());
  StoreSettings();
}

void MainForm::PictureChoiceClick() {
  PictureChoices choices = document_.Choices();
  choices.placement = action(Command::PlaceFit)->isChecked()    ? Placement::Fit
                      : action(Command::PlaceFill)->isChecked() ? Placement::Fill
                                                                : Placement::Crop;
  const bool best = action(Command::ReduceBest)->isChecked();
  choices.reduction = best ? ColourReduction::Best : ColourReduction::Classic;
  choices.dither = action(Command::Dither)->isChecked();
  TakePictureChoices(choices);
}

void MainForm::NPlaceBackgroundClick() {
  PictureChoices choices = document_.Choices();
  const QString title = DialogTitle(action(Command::PlaceBackground)->text());
  const QColor chosen = dialogs_.ChooseColour(this, title, ToQColor(choices.background));
  if (!chosen.isValid()) return;
  choices.background = FromQColor(chosen);
  TakePictureChoices(choices);
}

void MainForm::NKeepOriginalClick() {
  MdbSaveOptions save = document_.SaveOptions();
  save.keepOriginal = action(Command::KeepOriginal)->isChecked();
  document_.SetSaveOptions(save);
  StoreSettings();
}

void MainForm::TakePictureChoices(const PictureChoices& choices) {
  if (choices == document_.Choices()) return;
  const editor::PictureOutcome retaken = document_.SetChoices(choices);
  StoreSettings();
  // A source that cannot be taken again (its file gone, or too small for the
  // chosen Crop) is said as Load and Paste say it; the panel keeps its picture.
  if (!retaken.outcome.Ok()) {
    const auto* file = std::get_if<std::string>(&document_.Pending().source);
    Report(retaken.outcome,
           file != nullptr ? QFile::decodeName(QByteArray::fromStdString(*file)) : QString());
  }
}

// --- File commands ----------------------------------------------------------

bool MainForm::AskBeforeRunning(Command command) {
  if (!editor::AsksAboutUnappliedEdit(document_, command)) return true;
  switch (AskAboutPendingEdit()) {
    case EditQuery::NoEdit:
    case EditQuery::Discarded:
      return true;
    case EditQuery::Applied:
      return editor::GoesOnAfter(command, editor::EditAnswer::Apply);
    case EditQuery::Cancelled:
      return false;
  }
  return false;
}

MainForm::EditQuery MainForm::AskAboutPendingEdit() {
  if (!document_.Pending().unapplied) return EditQuery::NoEdit;
  switch (dialogs_.Ask(this, BoxKind::ApplyQuestion, fileTexts_.unappliedEdit,
                       messages_.Text(CapSaveChanges))) {
    case BoxAnswer::Apply:
      // A refused apply has been said; the asking command stops.
      return ApplyPanel().Ok() ? EditQuery::Applied : EditQuery::Cancelled;
    case BoxAnswer::Discard:
      document_.DiscardPendingEdit();
      return EditQuery::Discarded;
    default:
      return EditQuery::Cancelled;
  }
}

bool MainForm::PendingEditQuery() { return AskAboutPendingEdit() != EditQuery::Cancelled; }

bool MainForm::FormCloseQuery() {
  if (!document_.Modified()) return true;
  switch (Ask(BoxKind::SaveQuestion, MsgSaveChanges, CapSaveChanges)) {
    case BoxAnswer::No:
      LetChangesGo();
      return true;
    case BoxAnswer::Yes:
      // Going on after a save that did not happen would lose the changes the
      // user just asked to keep.
      return Save();
    default:
      return false;
  }
}

void MainForm::LetChangesGo() {
  if (document_.UnsavedCardRenames().empty()) return;
  const editor::CardSettled back = document_.PutBackCardRenames();
  if (!back.outcome.Ok()) {
    dialogs_.Ask(this, BoxKind::Warning,
                 QString(fileTexts_.renamesLeft)
                     .replace(QLatin1String("%1"), QString::fromLocal8Bit(back.outcome.reason)),
                 QString::fromLatin1(kApplicationTitle));
  }
}

std::unique_ptr<FileLock> MainForm::LockForSave(const std::string& path) {
  auto lock = std::make_unique<FileLock>(path, FileLock::NoWait{});
  if (!lock->Busy()) return lock;
  const QString question =
      QString(fileTexts_.listBusy)
          .replace(QLatin1String("%1"), QFile::decodeName(QByteArray::fromStdString(path)));
  if (dialogs_.Ask(this, BoxKind::Question, question, QString::fromLatin1(kApplicationTitle)) !=
      BoxAnswer::Yes) {
    return nullptr;
  }
  // The other program saves in moments; the window waits with it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  lock = std::make_unique<FileLock>(path);
  QApplication::restoreOverrideCursor();
  return lock;
}

void MainForm::SettleStoppedCommand(const QString& path) {
  const CardJournalRead& found = document_.StoppedCommand();
  if (found.kind == CardJournalRead::None) return;
  if (found.kind != CardJournalRead::Read) {
    dialogs_.Ask(
        this, BoxKind::Warning,
        NamingFile(
            {}, QFile::decodeName(QByteArray::fromStdString(CardJournalPath(document_.FilePath()))),
            found.reason),
        QString::fromLatin1(kApplicationTitle));
    return;
  }
  qsizetype renames = 0;
  for (const CardJournalOp& op : found.journal.ops) renames += op.kind == CardJournalOp::MoveFile;
  const QString question = QString(fileTexts_.stoppedCommand)
                               .replace(QLatin1String("%1"), path)
                               .replace(QLatin1String("%2"), QString::number(renames));
  const bool finish = dialogs_.Ask(this, BoxKind::Question, question,
                                   QString::fromLatin1(kApplicationTitle)) == BoxAnswer::Yes;
  // The files move under the list's lock, as a save would.
  const std::unique_ptr<FileLock> lock = LockForSave(document_.FilePath());
  if (!lock) return;
  const editor::CardSettled settled =
      finish ? document_.FinishStoppedCommand() : document_.RollBackStoppedCommand();
  if (!settled.outcome.Ok()) {
    dialogs_.Ask(this, BoxKind::Warning, QString::fromLocal8Bit(settled.outcome.reason),
                 QString::fromLatin1(kApplicationTitle));
  }
}

bool MainForm::Save() {
  const QString file = QFile::decodeName(QByteArray::fromStdString(document_.Library().FilePath));
  if (document_.FilePath().empty()) return SaveAs();
  // Held from the check for another program's save to the rename of ours,
  // so that a save made meanwhile is noticed, never overwritten unseen.
  const std::unique_ptr<FileLock> lock = LockForSave(document_.FilePath());
  if (!lock) return false;
  editor::Outcome saved = document_.Save();
  if (saved.status == editor::Status::NeedsPath) return SaveAs();
  if (saved.status == editor::Status::ChangedOnDisk) {
    // Replacing would throw away what the other program saved: only on a Yes.
    QString question = QString(fileTexts_.changedOnDisk).replace(QLatin1String("%1"), file);
    if (const QString changed = ChangedPicturesText(); !changed.isEmpty()) {
      question += QStringLiteral("\n\n") + changed;
    }
    if (dialogs_.Ask(this, BoxKind::Question, question, QString::fromLatin1(kApplicationTitle)) !=
        BoxAnswer::Yes) {
      return false;
    }
    saved = document_.Save(true);
  }
  Report(saved, file);
  UpdateTitle();
  return saved.Ok();
}

bool MainForm::SaveAs() {
  const QString path = dialogs_.SaveFile(this, {kSaveMdbFilter, kSaveMdbSuffix}, nullptr);
  if (path.isEmpty()) return false;
  const std::string file = editor::WithDefaultExtension(ToPath(path), ToPath(kSaveMdbSuffix));
  if (!MayReplace(QFile::decodeName(QByteArray::fromStdString(file)))) return false;
  const std::unique_ptr<FileLock> lock = LockForSave(file);
  if (!lock) return false;
  editor::Outcome saved = document_.SaveAs(file);
  if (saved.status == editor::Status::ChangedOnDisk) {
    // Pictures the list still had in its file changed there: the user
    // decides whether the list is saved with what can be had of them.
    const QString opened = QFile::decodeName(QByteArray::fromStdString(document_.FilePath()));
    const QString question =
        QString(fileTexts_.saveChangedPictures).replace(QLatin1String("%1"), opened) +
        QStringLiteral("\n\n") + ChangedPicturesText();
    if (dialogs_.Ask(this, BoxKind::Question, question, QString::fromLatin1(kApplicationTitle)) !=
        BoxAnswer::Yes) {
      return false;
    }
    saved = document_.SaveAs(file, true);
  }
  Report(saved, QFile::decodeName(QByteArray::fromStdString(file)));
  UpdateTitle();
  return saved.Ok();
}

QString MainForm::ChangedPicturesText() const {
  const std::vector<ChangedPicture> changed = document_.ChangedPictures();
  if (changed.empty()) return {};
  QStringList lines;
  for (std::size_t i = 0; i < changed.size() && i < kNamedChangedPictures; ++i) {
    const QString& line =
        changed[i].takenAsNow ? fileTexts_.changedPictureTaken : fileTexts_.changedPictureBlack;
    lines << QString(line).replace(QLatin1String("%1"),
                                   FromUtf8(document_.Name(static_cast<int>(changed[i].game))));
  }
  if (changed.size() > kNamedChangedPictures) {
    lines << QString(fileTexts_.changedPicturesMore)
                 .replace(QLatin1String("%1"),
                          QString::number(changed.size() - kNamedChangedPictures));
  }
  return fileTexts_.changedPictures + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

void MainForm::NNewClick() {
  if (!FormCloseQuery()) return;
  document_.New();
}

void MainForm::NOpenClick() {
  if (!FormCloseQuery()) return;
  const QString path = dialogs_.OpenFile(this, {kOpenMdbFilter, {}});
  if (!path.isEmpty()) ReadLibraryFile(path);
}

void MainForm::OpenLibraryFile(const QString& path) {
  if (AskBeforeRunning(Command::Open) && FormCloseQuery()) ReadLibraryFile(path);
}

void MainForm::OpenCommandLineFile(const QStringList& arguments) {
  if (arguments.size() < 2) return;
  // The library keeps a full path, as the open dialog gives it.
  const QString path = QFileInfo(arguments.at(1)).absoluteFilePath();
  RunCommand([this, &path] { OpenLibraryFile(path); });
}

void MainForm::ReadLibraryFile(const QString& path) {
  changedPictureTold_ = false;
  const editor::Outcome opened = document_.Open(ToPath(path));
  if (opened.Ok() && document_.Count() > 0) gameList_->setFocus();
  if (opened.status == editor::Status::InvalidFile && OfferWholeGames(path, opened)) return;
  Report(opened, path);
  if (opened.Ok()) SettleStoppedCommand(path);
}

bool MainForm::OfferWholeGames(const QString& path, const editor::Outcome& refused) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  file.close();
  std::optional<MdbSalvage> salvage = SalvageWholeGames(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
  if (!salvage) return false;
  const QString question =
      NamingFile(messages_.Text(MsgInvalidFile), path, ReasonOf(refused)) + QStringLiteral("\n\n") +
      QString(fileTexts_.openWholeGames).arg(salvage->library.Count()).arg(salvage->listed);
  if (dialogs_.Ask(this, BoxKind::Question, question, messages_.Text(CapInvalidFile)) !=
      BoxAnswer::Yes) {
    return true;
  }
  // Opened without a file name: nothing can be saved over the damaged file
  // by accident, and Save asks where the whole games go.
  document_.Open(std::string(), SerializeMdb(salvage->library));
  if (document_.Count() > 0) gameList_->setFocus();
  return true;
}

void MainForm::TellOfChangedPicture(const QString& file) {
  dialogs_.Ask(this, BoxKind::Warning,
               QString(fileTexts_.pictureChangedOnDisk).replace(QLatin1String("%1"), file),
               QString::fromLatin1(kApplicationTitle));
}

void MainForm::NSaveClick() { Save(); }

void MainForm::NSaveAsClick() { SaveAs(); }

void MainForm::NOpenEarlierClick() {
  if (!PendingEditQuery() || !FormCloseQuery()) return;
  // The open list's own copies when it has any, else every list's folder.
  const std::string root = document_.SaveOptions().historyFolder;
  std::string start = root;
  if (const std::vector<HistoryEntry> kept = ListHistory(root, document_.FilePath());
      !document_.FilePath().empty() && !kept.empty()) {
    start = std::filesystem::path(kept.front().path).parent_path().string();
  }
  const QString path = dialogs_.OpenFile(
      this, {kOpenMdbFilter, {}, QFile::decodeName(QByteArray::fromStdString(start))});
  if (path.isEmpty()) return;
  changedPictureTold_ = false;
  const std::string copy = ToPath(path);
  const std::string list = HistoryListPath(copy);
  const editor::Outcome opened =
      list.empty() ? document_.Open(copy) : document_.OpenEarlierSave(copy, list);
  if (opened.Ok() && document_.Count() > 0) gameList_->setFocus();
  Report(opened, path);
}

void MainForm::NExitClick() { close(); }

void MainForm::closeEvent(QCloseEvent* event) {
  bool canClose = false;
  try {
    // The title bar's close button quits as Exit does.
    canClose = AskBeforeRunning(Command::Exit) && FormCloseQuery();
  } catch (const std::exception& error) {
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
  if (canClose) {
    // The next run opens the window as this one leaves it.
    QSettings placement;
    placement.setValue(kWindowGeometryKey, saveGeometry());
    placement.setValue(kSplitterStateKey, splitter_->saveState());
    event->accept();
  } else {
    event->ignore();
  }
}

// --- Dropped files ----------------------------------------------------------

std::function<void()> MainForm::DropCommand(const QObject* target, const QMimeData* data) {
  const QString path = DraggedLocalFile(data);
  if (path.isEmpty()) return {};
  if (IsLibraryFileName(path)) {
    return [this, path] { OpenLibraryFile(path); };
  }
  const bool onPictureBox = target == imgPanel_ || target == image_ || target == zoomed_;
  if (onPictureBox && action(Command::LoadImage)->isEnabled() &&
      PictureFormatFromPath(ToPath(path))) {
    return [this, path] { LoadPictureFrom(path); };
  }
  return {};
}

void MainForm::HandleDrop(const QObject* target, QDropEvent* event) {
  std::function<void()> command = DropCommand(target, event->mimeData());
  // Only a copy is offered back: accepting a move would let the source
  // delete the file it dragged.
  if (!command || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (event->type() != QEvent::Drop) return;
  // Run once the drop is over: the command may show message boxes and file
  // dialogs, and the program the file came from waits until the drop ends.
  QMetaObject::invokeMethod(
      this, [this, command = std::move(command)] { RunCommand(command); }, Qt::QueuedConnection);
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) { HandleDrop(this, event); }

void MainForm::dragMoveEvent(QDragMoveEvent* event) { HandleDrop(this, event); }

void MainForm::dropEvent(QDropEvent* event) { HandleDrop(this, event); }

void MainForm::NHelpIndexClick() {
  // A guide that cannot be shown is said so, with where it was looked for:
  // otherwise F1 would seem to do nothing.
  const HelpOutcome outcome = OpenHelpDocument(documentOpener_, QDir::currentPath(),
                                               QCoreApplication::applicationDirPath());
  if (outcome.result == HelpResult::Opened) return;
  dialogs_.Ask(this, BoxKind::Error, HelpFailureMessage(outcome, helpTexts_), helpTexts_.caption);
}

}  // namespace tessellon::ui
