// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands: New, Open, Open an earlier save, Save and Save as, with
// the questions before unsaved changes or an unapplied edit would be lost,
// the list's lock while it is written, a damaged list's whole games, and a
// card command that stopped part-way.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <filesystem>
#include <optional>

#include "container/file_names.h"
#include "container/mdb_file.h"
#include "container/mdb_salvage.h"
#include "container/save_history.h"
#include "language/language_slots.h"
#include "ui/main_form.h"
#include "ui/window_strings.h"

namespace tessellon::ui {

namespace {

// Open dialogs list both letter cases: file systems here compare names exactly,
// and the console's own file is usually called MDB.DAT.
const QString kOpenMdbFilter = QStringLiteral("MDB.DAT (*.dat *.DAT)");
const QString kSaveMdbFilter = QStringLiteral("*.DAT (*.DAT)");
const QString kSaveMdbSuffix = QStringLiteral("DAT");

}  // namespace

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
  const QString path = dialogs_.SaveFile(
      this, {kSaveMdbFilter, kSaveMdbSuffix, {}, DialogTitle(action(Command::SaveAs)->text())},
      nullptr);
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
  ShowNotice(NoticeKind::Warning,
             QString(fileTexts_.pictureChangedOnDisk).replace(QLatin1String("%1"), file));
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

}  // namespace tessellon::ui
