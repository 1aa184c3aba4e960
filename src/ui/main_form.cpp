#include "ui/main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QUrl>
#include <stdexcept>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "picture_io/picture_file.h"
#include "picture_io/bitmap_image.h"
#include "ui/game_list_model.h"
#include "ui/picture_box.h"
#include "ui/speed_button.h"

namespace tessellon::ui {

namespace {

constexpr int kClientWidth = 683;
constexpr int kClientHeight = 349;
constexpr int kFontPixels = 11;
constexpr int kLineHeight = 13;
constexpr int kNameMaxLength = 55;
const TColor kWhite = MakeColor(255, 255, 255);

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

// The entries of the save-picture filter, in their order (1 to 4).
struct SavedPictureKind {
  PictureFormat format;
  const char* extension;
};
constexpr SavedPictureKind kSavedPictureKinds[] = {
    {PictureFormat::Bmp, ".bmp"},
    {PictureFormat::Jpeg, ".jpg"},
    {PictureFormat::Gif, ".gif"},
    {PictureFormat::Png, ".png"},
};

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The one local file a drag carries, or an empty string for anything else
// (several files, a remote address, text).
QString DraggedLocalFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

bool IsLibraryFileName(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0;
}

// Every line of the game list is exactly 13 pixels high.
class FixedLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kLineHeight};
  }
};

// A label at its place; it grows to the right when its caption needs more room.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
  return label;
}

}  // namespace

MainForm::MainForm(DialogService& dialogs, LanguageStep languageStep, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), bitmap_(kPictureWidth, kPictureHeight, kWhite) {
  setObjectName(QStringLiteral("MainForm"));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(kFontPixels);
  setFont(font);

  BuildControls();
  BuildMenu();

  // A fixed window: no resizing and no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  FormCreate(languageStep);
}

MainForm::~MainForm() = default;

QLabel* MainForm::imageLabel() const { return image_; }

void MainForm::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  listGroup_ = new QGroupBox(QStringLiteral(" Список игр: "), client);
  listGroup_->setObjectName(QStringLiteral("ListGroup"));
  listGroup_->setGeometry(8, 8, 406, 333);

  model_ = new GameListModel(library_, this);
  gameList_ = new QListView(listGroup_);
  gameList_->setObjectName(QStringLiteral("GameList"));
  gameList_->setGeometry(8, 16, 354, 238);
  gameList_->setModel(model_);
  gameList_->setItemDelegate(new FixedLineDelegate(gameList_));
  gameList_->setUniformItemSizes(true);
  gameList_->setSelectionMode(QAbstractItemView::SingleSelection);
  gameList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click runs the command even on the line already highlighted; arrow keys
  // move the current line.
  connect(gameList_, &QListView::clicked, this, [this] { RunCommand(&MainForm::GameListClick); });
  connect(gameList_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (!highlighting_) RunCommand(&MainForm::GameListClick);
  });

  MakeButton(listGroup_, "TopButton", {}, {368, 16, 30, 27}, Glyph::Top, &MainForm::TopButtonClick);
  MakeButton(listGroup_, "UpButton", {}, {368, 49, 30, 27}, Glyph::Up, &MainForm::UpButtonClick);
  MakeButton(listGroup_, "DownButton", {}, {368, 82, 30, 27}, Glyph::Down,
             &MainForm::DownButtonClick);
  MakeButton(listGroup_, "BottomButton", {}, {368, 115, 30, 27}, Glyph::Bottom,
             &MainForm::BottomButtonClick);
  MakeButton(listGroup_, "AddButton", QStringLiteral("Добавить игру"), {96, 263, 130, 27},
             Glyph::Add, &MainForm::AddButtonClick);
  MakeButton(listGroup_, "DeleteButton", QStringLiteral("Удалить игру"), {232, 263, 130, 27},
             Glyph::Delete, &MainForm::DeleteButtonClick);
  MakeButton(listGroup_, "InsertButton", QStringLiteral("Вставить игру"), {96, 296, 130, 27},
             Glyph::Insert, &MainForm::InsertButtonClick);
  MakeButton(listGroup_, "DeleteAllButton", QStringLiteral("Очистить список"), {232, 296, 130, 27},
             Glyph::DeleteAll, &MainForm::DeleteAllButtonClick);

  editGroup_ = new QGroupBox(QStringLiteral(" Редактирование игры: "), client);
  editGroup_->setObjectName(QStringLiteral("EditGroup"));
  editGroup_->setGeometry(421, 8, 256, 333);

  MakeLabel(editGroup_, "GameNameLabel", QStringLiteral("Название:"), {17, 24, 52, 13});
  nameEdit_ = new QLineEdit(editGroup_);
  nameEdit_->setObjectName(QStringLiteral("NameEdit"));
  nameEdit_->setGeometry(8, 43, 240, 21);
  nameEdit_->setMaxLength(kNameMaxLength);
  nameEdit_->installEventFilter(this);
  MakeLabel(editGroup_, "ImageNameLabel", QStringLiteral("Изображение:"), {17, 70, 72, 13});

  // A white panel whose thin flat frame leaves exactly the picture inside.
  auto* imgPanel = new QFrame(editGroup_);
  imgPanel_ = imgPanel;
  imgPanel->setObjectName(QStringLiteral("ImgPanel"));
  imgPanel->setGeometry(64, 95, 124, 116);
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
  connect(image_, &PictureBox::doubleClicked, this,
          [this] { RunCommand(&MainForm::ImageDblClick); });
  // Pictures may be dropped on the picture or its frame; the window takes
  // list files dropped anywhere else.
  setAcceptDrops(true);
  for (QWidget* box : {static_cast<QWidget*>(imgPanel), static_cast<QWidget*>(image_)}) {
    box->setAcceptDrops(true);
    box->installEventFilter(this);
  }
  RefreshPicture();

  MakeButton(editGroup_, "LoadButton", QStringLiteral("Загрузить..."), {9, 217, 116, 27},
             Glyph::LoadImage, &MainForm::LoadButtonClick);
  MakeButton(editGroup_, "CopyButton", QStringLiteral("Копировать"), {131, 217, 116, 27},
             Glyph::Copy, &MainForm::CopyButtonClick);
  MakeButton(editGroup_, "SavePicButton", QStringLiteral("Сохранить"), {9, 250, 116, 27},
             Glyph::SaveImage, &MainForm::SavePicButtonClick);
  MakeButton(editGroup_, "PastePicButton", QStringLiteral("Вставить"), {131, 250, 116, 27},
             Glyph::Paste, &MainForm::PastePicButtonClick);

  // The divider shows its bottom line only.
  auto* bevel = new QFrame(editGroup_);
  bevel->setObjectName(QStringLiteral("Bevel"));
  bevel->setGeometry(8, 288, 240, 2);
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  MakeButton(editGroup_, "SaveButton", QStringLiteral("Сохранить игру"), {8, 296, 240, 27},
             Glyph::Apply, &MainForm::SaveButtonClick);
}

void MainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));

  QMenu* file = bar->addMenu(QStringLiteral("Файл"));
  file->setObjectName(QStringLiteral("NFile"));
  file->addAction(MakeAction("NNew", QStringLiteral("Новый"), QKeySequence(Qt::CTRL | Qt::Key_E),
                             Glyph::New, &MainForm::NNewClick));
  file->addAction(MakeAction("NOpen", QStringLiteral("Открыть..."),
                             QKeySequence(Qt::CTRL | Qt::Key_O), Glyph::Open,
                             &MainForm::NOpenClick));
  file->addAction(MakeAction("NSave", QStringLiteral("Сохранить"),
                             QKeySequence(Qt::CTRL | Qt::Key_S), Glyph::Save,
                             &MainForm::NSaveClick));
  file->addAction(MakeAction("NSaveAs", QStringLiteral("Сохранить как..."),
                             QKeySequence(Qt::CTRL | Qt::Key_F), Glyph::SaveAs,
                             &MainForm::NSaveAsClick));
  file->addSeparator();
  // The imports and the export are connected by BatchCommands (batch_commands.h).
  file->addAction(MakeAction("NImportImages", QStringLiteral("Импорт изображений"),
                             QKeySequence(Qt::CTRL | Qt::Key_I), Glyph::ImportImages, nullptr));
  file->addAction(MakeAction("NImportList", QStringLiteral("Импорт списка файлов"),
                             QKeySequence(Qt::CTRL | Qt::Key_T), Glyph::ImportList, nullptr));
  file->addAction(MakeAction("NExportHTML", QStringLiteral("Экспорт в HTML"),
                             QKeySequence(Qt::CTRL | Qt::Key_H), Glyph::ExportHtml, nullptr));
  file->addSeparator();
  file->addAction(MakeAction("NExit", QStringLiteral("Выход"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                             Glyph::Exit, &MainForm::NExitClick));

  QMenu* edit = bar->addMenu(QStringLiteral("Правка"));
  edit->setObjectName(QStringLiteral("NEdit"));
  edit->addAction(MakeAction("NCopyName", QStringLiteral("Копировать имя"),
                             QKeySequence(Qt::CTRL | Qt::Key_N), Glyph::Copy,
                             &MainForm::NCopyNameClick));
  edit->addAction(MakeAction("NCopyBitmap", QStringLiteral("Копировать изображение"),
                             QKeySequence(Qt::CTRL | Qt::Key_B), Glyph::Copy,
                             &MainForm::CopyButtonClick));
  edit->addAction(MakeAction("NPastePic", QStringLiteral("Вставить изображение"),
                             QKeySequence(Qt::SHIFT | Qt::Key_Insert), Glyph::Paste,
                             &MainForm::PastePicButtonClick));
  edit->addSeparator();
  edit->addAction(MakeAction("NDeleteGame", QStringLiteral("Удалить"),
                             QKeySequence(Qt::SHIFT | Qt::Key_Delete), Glyph::Delete,
                             &MainForm::DeleteButtonClick));
  edit->addAction(MakeAction("NDeleteGames", QStringLiteral("Удалить все"),
                             QKeySequence(Qt::CTRL | Qt::Key_D), Glyph::DeleteAll,
                             &MainForm::DeleteAllButtonClick));
  edit->addSeparator();
  edit->addAction(MakeAction("NLoadImage", QStringLiteral("Загрузить изображение"),
                             QKeySequence(Qt::CTRL | Qt::Key_L), Glyph::LoadImage,
                             &MainForm::LoadButtonClick));
  edit->addAction(MakeAction("NSaveImage", QStringLiteral("Сохранить изображение"),
                             QKeySequence(Qt::CTRL | Qt::Key_P), Glyph::SaveImage,
                             &MainForm::SavePicButtonClick));
  edit->addSeparator();
  edit->addAction(MakeAction("NApply", QStringLiteral("Применить (сохранить)"),
                             QKeySequence(Qt::CTRL | Qt::Key_R), Glyph::Apply,
                             &MainForm::SaveButtonClick));

  QMenu* games = bar->addMenu(QStringLiteral("Игры"));
  games->setObjectName(QStringLiteral("NGames"));
  games->addAction(MakeAction("NAddGame", QStringLiteral("Добавить запись"),
                              QKeySequence(Qt::CTRL | Qt::Key_G), Glyph::Add,
                              &MainForm::AddButtonClick));
  games->addAction(MakeAction("NInsertGame", QStringLiteral("Вставить запись"),
                              QKeySequence(Qt::CTRL | Qt::Key_Insert), Glyph::Insert,
                              &MainForm::InsertButtonClick));
  games->addAction(MakeAction("NSort", QStringLiteral("Сортировать по имени"),
                              QKeySequence(Qt::CTRL | Qt::Key_Y), Glyph::Sort,
                              &MainForm::NSortClick));
  games->addSeparator();
  games->addAction(MakeAction("NMoveUp", QStringLiteral("Переместить вверх"),
                              QKeySequence(Qt::SHIFT | Qt::Key_Up), Glyph::Up,
                              &MainForm::UpButtonClick));
  games->addAction(MakeAction("NMoveDown", QStringLiteral("Переместить вниз"),
                              QKeySequence(Qt::SHIFT | Qt::Key_Down), Glyph::Down,
                              &MainForm::DownButtonClick));
  games->addSeparator();
  games->addAction(MakeAction("NMoveTop", QStringLiteral("Переместить в начало"),
                              QKeySequence(Qt::CTRL | Qt::Key_Home), Glyph::Top,
                              &MainForm::TopButtonClick));
  games->addAction(MakeAction("NMoveBottom", QStringLiteral("Переместить в конец"),
                              QKeySequence(Qt::CTRL | Qt::Key_End), Glyph::Bottom,
                              &MainForm::BottomButtonClick));

  QMenu* help = bar->addMenu(QStringLiteral("Справка"));
  help->setObjectName(QStringLiteral("NHelp"));
  help->addAction(MakeAction("NHelpIndex", QStringLiteral("Общие инструкции"),
                             QKeySequence(Qt::Key_F1), Glyph::Help, &MainForm::NHelpIndexClick));
  // Connected to the About window where the windows are made (editor_windows.cpp).
  help->addAction(MakeAction("NAbout", QStringLiteral("О программе"), QKeySequence(Qt::Key_F3),
                             Glyph::About, nullptr));
}

QAction* MainForm::MakeAction(const char* name, const QString& text, const QKeySequence& shortcut,
                              Glyph glyph, void (MainForm::*slot)()) {
  auto* action = new QAction(CommandIcon(glyph), text, this);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  if (slot != nullptr) {
    connect(action, &QAction::triggered, this, [this, slot] { RunCommand(slot); });
  }
  return action;
}

SpeedButton* MainForm::MakeButton(QWidget* parent, const char* name, const QString& caption,
                                  const QRect& place, Glyph glyph, void (MainForm::*slot)()) {
  auto* button = new SpeedButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setIcon(CommandIcon(glyph));
  button->setGeometry(place);
  connect(button, &SpeedButton::clicked, this, [this, slot] { RunCommand(slot); });
  return button;
}

void MainForm::FormCreate(const LanguageStep& languageStep) {
  if (languageStep) languageStep(*this);
  nameEdit_->setToolTip(messages_.Text(MsgAllowedChars));
  setWindowTitle(messages_.Text(MsgWindowTitle));
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    // The name box takes dropped text for itself, but a list file dropped on
    // it opens like anywhere else in the window.
    if (watched == imgPanel_ || watched == image_ ||
        (watched == nameEdit_ && IsLibraryFileName(DraggedLocalFile(drop->mimeData())))) {
      HandleDrop(watched, drop);
      return true;
    }
  }
  // The name box would keep Shift+Ins, Shift+Del, Ctrl+Ins, Ctrl+Home and
  // Ctrl+End for itself; the menu's shortcuts come first everywhere.
  if (watched == nameEdit_ && event->type() == QEvent::ShortcutOverride) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* action : findChildren<QAction*>()) {
      if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
        event->ignore();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainForm::SetControlCaption(const QString& name, const QString& text) {
  if (auto* action = findChild<QAction*>(name)) {
    action->setText(text);
  } else if (auto* menu = findChild<QMenu*>(name)) {
    menu->setTitle(text);
  } else if (auto* group = findChild<QGroupBox*>(name)) {
    group->setTitle(text);
  } else if (auto* label = findChild<QLabel*>(name)) {
    label->setText(text);
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  } else if (auto* button = findChild<QAbstractButton*>(name)) {
    button->setText(text);
  }
}

void MainForm::RunCommand(void (MainForm::*slot)()) {
  RunCommand([this, slot] { (this->*slot)(); });
}

void MainForm::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
}

void MainForm::ReportUnhandledError(const QString& message) {
  dialogs_.Ask(this, BoxKind::Error, message, QString::fromLatin1(kApplicationTitle));
}

BoxAnswer MainForm::Ask(BoxKind kind, MessageId text, MessageId caption) {
  // Read when shown, so replaced texts take effect everywhere.
  return dialogs_.Ask(this, kind, messages_.Text(text), messages_.Text(caption));
}

// --- Showing a game -------------------------------------------------------

void MainForm::ShowGame(int index) {
  if (index < 0 || static_cast<std::uint32_t>(index) >= library_.Count()) return;
  library_.SelectedIndex = index;
  const Game& game = library_.Games[static_cast<std::size_t>(index)];
  nameEdit_->setText(QString::fromStdU16String(EntryToName(game.Entry())));
  DecodePicture(game.Picture(), bitmap_);
  RefreshPicture();
}

void MainForm::GameListClick() {
  const QModelIndex current = gameList_->currentIndex();
  if (!current.isValid()) return;
  const int row = current.row();
  if (row >= 0 && static_cast<std::uint32_t>(row) < library_.Count()) ShowGame(row);
}

void MainForm::ClearEditor() {
  highlighting_ = true;
  model_->Reset([this] { ClearLibrary(library_); });
  highlighting_ = false;
  nameEdit_->clear();
  bitmap_ = Bitmap(kPictureWidth, kPictureHeight, kWhite);
  RefreshPicture();
}

void MainForm::SetPanelPicture(Bitmap bitmap) {
  bitmap_ = std::move(bitmap);
  RefreshPicture();
}

void MainForm::RefreshPicture() { image_->setPixmap(QPixmap::fromImage(ToQImage(bitmap_))); }

void MainForm::HighlightLine(int row) {
  highlighting_ = true;
  QItemSelectionModel* selection = gameList_->selectionModel();
  if (row < 0 || row >= model_->rowCount()) {
    selection->clear();
  } else {
    const QModelIndex line = model_->index(row);
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
    gameList_->scrollTo(line);
  }
  highlighting_ = false;
}

// --- List commands --------------------------------------------------------

void MainForm::AddButtonClick() {
  const int row = static_cast<int>(library_.Count());
  highlighting_ = true;
  model_->InsertRow(row, [this] { AddGame(library_, kDefaultGameName); });
  highlighting_ = false;
  HighlightLine(row);
  GameListClick();
  MarkModified();
}

void MainForm::InsertButtonClick() {
  const bool hadSelection = library_.HasSelection();
  const int row = hadSelection ? SelectedIndex() : static_cast<int>(library_.Count());
  highlighting_ = true;
  model_->InsertRow(row, [this, row] {
    InsertGame(library_, static_cast<std::uint32_t>(row), kDefaultGameName);
  });
  highlighting_ = false;
  if (!hadSelection) library_.SelectedIndex = 0;
  HighlightLine(SelectedIndex());
  GameListClick();
  MarkModified();
}

void MainForm::DeleteButtonClick() {
  if (library_.Count() == 0 || !library_.HasSelection()) return;
  if (Ask(BoxKind::Question, MsgConfirmDelete, CapConfirmDelete) != BoxAnswer::Yes) return;
  const int row = SelectedIndex();
  highlighting_ = true;
  model_->RemoveRow(row, [this, row] { DeleteGame(library_, static_cast<std::uint32_t>(row)); });
  highlighting_ = false;
  if (static_cast<std::uint32_t>(row) == library_.Count()) library_.SelectedIndex = row - 1;
  HighlightLine(SelectedIndex());
  GameListClick();
  MarkModified();
}

void MainForm::DeleteAllButtonClick() {
  if (library_.Count() == 0) return;
  if (Ask(BoxKind::Question, MsgConfirmDeleteAll, CapConfirmDeleteAll) != BoxAnswer::Yes) return;
  ClearEditor();
  MarkModified();
}

void MainForm::MoveSelectedTo(int to) {
  const int from = SelectedIndex();
  highlighting_ = true;
  model_->MoveRow(from, to, [this, from, to] {
    MoveGame(library_, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
  });
  highlighting_ = false;
  library_.SelectedIndex = to;
  // The panel still shows the same game, so it is not drawn again.
  HighlightLine(to);
  MarkModified();
}

void MainForm::UpButtonClick() {
  if (library_.HasSelection() && SelectedIndex() > 0) MoveSelectedTo(SelectedIndex() - 1);
}

void MainForm::DownButtonClick() {
  if (library_.HasSelection() && SelectedIndex() < static_cast<int>(library_.Count()) - 1) {
    MoveSelectedTo(SelectedIndex() + 1);
  }
}

void MainForm::TopButtonClick() {
  if (library_.HasSelection()) MoveSelectedTo(0);
}

void MainForm::BottomButtonClick() {
  if (library_.HasSelection()) MoveSelectedTo(static_cast<int>(library_.Count()) - 1);
}

void MainForm::SaveButtonClick() {
  if (!library_.HasSelection()) return;
  MarkModified();
  const int row = SelectedIndex();
  Game& game = library_.Games[static_cast<std::size_t>(row)];
  NameToEntry(NameFromUtf16(nameEdit_->text().toStdU16String()), game.Entry());
  model_->RowChanged(row);
  nameEdit_->setText(model_->Name(row));
  palette_ = BuildPalette(bitmap_);
  EncodePicture(bitmap_, palette_, game.Picture());
  // Shown again from what is stored, so the panel holds what the game now holds.
  GameListClick();
}

void MainForm::NSortClick() {
  bool changed = false;
  highlighting_ = true;
  model_->Reset([this, &changed] { changed = SortGames(library_); });
  highlighting_ = false;
  HighlightLine(-1);
  // A new order is a change to the file like any move.
  if (changed) MarkModified();
}

// --- Picture commands -----------------------------------------------------

void MainForm::LoadButtonClick() {
  if (!library_.HasSelection()) return;
  const QString path = dialogs_.OpenFile(this, {kOpenPictureFilter, {}});
  if (!path.isEmpty()) LoadPictureFrom(path);
}

void MainForm::LoadPictureFrom(const QString& path) {
  if (!library_.HasSelection()) return;
  PictureLoadResult loaded = LoadPictureFile(ToPath(path));
  if (loaded.kind != PictureLoadResult::Ok) {
    Ask(BoxKind::Error, MsgPictureLoadError, CapPictureLoadError);
    return;
  }
  Bitmap& picture = loaded.bitmap;
  if (picture.Width() < kPictureWidth || picture.Height() < kPictureHeight) {
    Ask(BoxKind::Error, MsgPictureTooSmall, CapPictureTooSmall);
    return;
  }
  if (picture.Width() > kPictureWidth || picture.Height() > kPictureHeight) {
    Ask(BoxKind::Warning, MsgPictureTooLarge, CapPictureTooLarge);
  }
  try {
    picture.Resize(kPictureWidth, kPictureHeight);
    palette_ = ReducePalette(picture);
  } catch (const std::exception&) {
    Ask(BoxKind::Error, MsgPictureLoadError, CapPictureLoadError);
    return;
  }
  SetPanelPicture(std::move(picture));
}

void MainForm::ImageDblClick() { LoadButtonClick(); }

void MainForm::SavePicButtonClick() {
  if (!library_.HasSelection()) return;
  int entry = 1;
  QString path = dialogs_.SaveFile(this, {kSavePictureFilter, {}}, &entry);
  if (path.isEmpty()) return;
  if (entry < 1 || entry > 4) entry = 1;
  const SavedPictureKind& kind = kSavedPictureKinds[entry - 1];

  // Only an exact match of the extension counts; anything else gets the
  // entry's extension appended, never replaced.
  const QString fileName = QFileInfo(path).fileName();
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : fileName.mid(dot);
  if (extension != QLatin1String(kind.extension)) path += QLatin1String(kind.extension);

  const std::string reason = SavePictureFile(bitmap_, ToPath(path), kind.format);
  if (!reason.empty()) throw std::runtime_error(reason);
}

void MainForm::CopyButtonClick() {
  if (!library_.HasSelection()) return;
  QGuiApplication::clipboard()->setImage(ToQImage(bitmap_));
}

void MainForm::NCopyNameClick() {
  if (!library_.HasSelection()) return;
  QGuiApplication::clipboard()->setText(model_->Name(SelectedIndex()));
}

void MainForm::PastePicButtonClick() {
  if (!library_.HasSelection()) return;
  if (Ask(BoxKind::Question, MsgConfirmReplacePicture, CapConfirmReplacePicture) !=
      BoxAnswer::Yes) {
    return;
  }
  // Nothing on the clipboard that fits is no error: the panel just stays.
  try {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull() || image.width() < kPictureWidth || image.height() < kPictureHeight) return;
    Bitmap picture = FromQImage(image);
    palette_ = ReducePalette(picture);
    SetPanelPicture(std::move(picture));
  } catch (const std::exception&) {
  }
}

// --- File commands --------------------------------------------------------

bool MainForm::FormCloseQuery() {
  if (!library_.Modified) return true;
  switch (Ask(BoxKind::SaveQuestion, MsgSaveChanges, CapSaveChanges)) {
    case BoxAnswer::No:
      return true;
    case BoxAnswer::Yes:
      // Going on after a save that did not happen would lose the changes the
      // user just asked to keep.
      return Save();
    default:
      return false;
  }
}

bool MainForm::Save() {
  if (library_.FilePath.empty()) return SaveAs();
  const MdbWriteOutcome outcome = WriteMdbFile(library_, library_.FilePath);
  switch (outcome.kind) {
    case MdbWriteOutcome::Written:
      library_.Modified = false;
      return true;
    case MdbWriteOutcome::WriteFailure:
      Ask(BoxKind::Error, MsgFileSaveError, CapFileSaveError);
      return false;
    case MdbWriteOutcome::CreateFailure:
      ReportUnhandledError(QString::fromStdString(outcome.reason));
      return false;
    case MdbWriteOutcome::TooManyGames:
      dialogs_.Ask(this, BoxKind::Error, QString::fromStdString(outcome.reason),
                   messages_.Text(CapFileSaveError));
      return false;
  }
  return false;
}

bool MainForm::SaveAs() {
  QString path = dialogs_.SaveFile(this, {kSaveMdbFilter, kSaveMdbSuffix}, nullptr);
  if (path.isEmpty()) return false;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".") + kSaveMdbSuffix;

  const MdbWriteOutcome outcome = WriteMdbFile(library_, ToPath(path));
  switch (outcome.kind) {
    case MdbWriteOutcome::CreateFailure:
      ReportUnhandledError(QString::fromStdString(outcome.reason));
      return false;
    case MdbWriteOutcome::TooManyGames:
      dialogs_.Ask(this, BoxKind::Error, QString::fromStdString(outcome.reason),
                   messages_.Text(CapFileSaveError));
      return false;
    case MdbWriteOutcome::WriteFailure:
      library_.FilePath = ToPath(path);
      Ask(BoxKind::Error, MsgFileSaveError, CapFileSaveError);
      return false;
    case MdbWriteOutcome::Written:
      library_.FilePath = ToPath(path);
      library_.Modified = false;
      return true;
  }
  return false;
}

void MainForm::NNewClick() {
  if (!FormCloseQuery()) return;
  ClearEditor();
  library_.FilePath.clear();
}

void MainForm::NOpenClick() {
  if (!FormCloseQuery()) return;
  const QString path = dialogs_.OpenFile(this, {kOpenMdbFilter, {}});
  if (!path.isEmpty()) ReadLibraryFile(path);
}

void MainForm::OpenLibraryFile(const QString& path) {
  if (FormCloseQuery()) ReadLibraryFile(path);
}

void MainForm::OpenCommandLineFile(const QStringList& arguments) {
  if (arguments.size() < 2) return;
  // The library keeps a full path, as the open dialog gives it.
  const QString path = QFileInfo(arguments.at(1)).absoluteFilePath();
  RunCommand([this, &path] { OpenLibraryFile(path); });
}

void MainForm::ReadLibraryFile(const QString& path) {
  MdbReadResult result = MdbReadError;
  highlighting_ = true;
  model_->Reset([this, &path, &result] {
    library_.FilePath = ToPath(path);
    library_.SelectedIndex = -1;
    result = ReadMdbFile(library_);
  });
  highlighting_ = false;

  switch (result) {
    case MdbReadOk:
      if (library_.Count() > 0) {
        HighlightLine(0);
        ShowGame(0);
        gameList_->setFocus();
      }
      break;
    case MdbReadInvalid:
      highlighting_ = true;
      model_->Reset([this] { ClearLibrary(library_); });
      highlighting_ = false;
      library_.FilePath.clear();
      Ask(BoxKind::Error, MsgInvalidFile, CapInvalidFile);
      break;
    case MdbReadError:
      ClearEditor();
      library_.FilePath.clear();
      Ask(BoxKind::Error, MsgFileLoadError, CapFileLoadError);
      break;
  }
}

void MainForm::NSaveClick() { Save(); }

void MainForm::NSaveAsClick() { SaveAs(); }

void MainForm::NExitClick() { close(); }

void MainForm::closeEvent(QCloseEvent* event) {
  bool canClose = false;
  try {
    canClose = FormCloseQuery();
  } catch (const std::exception& error) {
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
  if (canClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

// --- Dropped files --------------------------------------------------------

std::function<void()> MainForm::DropCommand(const QObject* target, const QMimeData* data) {
  const QString path = DraggedLocalFile(data);
  if (path.isEmpty()) return {};
  if (IsLibraryFileName(path)) {
    return [this, path] { OpenLibraryFile(path); };
  }
  const bool onPictureBox = target == imgPanel_ || target == image_;
  if (onPictureBox && library_.HasSelection() && PictureFormatFromPath(ToPath(path))) {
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
