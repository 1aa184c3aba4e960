// SPDX-License-Identifier: GPL-3.0-or-later
// What came of a command, told to the user: the boxes an outcome that went
// wrong calls for (the outcome -> box mapping), the questions before a file
// is replaced, and the status bar's line of what the last command did.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <optional>

#include "language/reports.h"
#include "ui/main_form.h"
#include "ui/window_strings.h"

namespace tessellon::ui {

namespace {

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

}  // namespace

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
  // What went well but not wholly needs no answer: the banner says it.
  if (outcome.Has(editor::Warning::PictureCut)) {
    ShowNotice(NoticeKind::Warning, messages_.Text(MsgPictureTooLarge));
  }
  if (outcome.Has(editor::Warning::HistoryNotKept)) {
    ShowNotice(NoticeKind::Warning, NamingFile(fileTexts_.historyNotKept, {}, outcome.reason));
  }
}

void MainForm::ReportFileSteps(const editor::Outcome& outcome) {
  if (outcome.status == editor::Status::FileRefused || outcome.Has(editor::Warning::FilesLeft)) {
    dialogs_.Ask(this, BoxKind::Warning, QString::fromLocal8Bit(outcome.reason),
                 messages_.Text(CapFileSaveError));
  }
}

}  // namespace tessellon::ui
