// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/reports.h"

#include <cerrno>
#include <iterator>

#include "container/codepage.h"
#include "container/file_names.h"
#include "container/names.h"

namespace tessellon {

namespace {

// LoadFailed and NotRegularFile leave the switch together and share the unreadable-picture text
// below. So would a value added to the enum without a case here.
std::string PictureReason(PassedOverEntry::Reason reason, const LanguageTexts& texts) {
  switch (reason) {
    case PassedOverEntry::TooSmall:
      return texts.Text(kSmallPictureSlot);
    case PassedOverEntry::NameTooLong:
      return texts.Text(kLongNameSlot);
    case PassedOverEntry::NoName:
      return texts.Text(kNoNameSlot);
    case PassedOverEntry::HiddenFile:
      return texts.Text(kHiddenFileSlot);
    case PassedOverEntry::LoadFailed:
    case PassedOverEntry::NotRegularFile:
      break;
  }
  return texts.Text(kUnreadablePictureSlot);
}

// "%1 added. %2 passed over": a translation without %1 still shows the count.
std::string Summary(std::string_view text, std::size_t done, std::size_t passedOver) {
  // A text such as "Added:" becomes "Added: %1", so the number of files done still has a place to
  // go. A text without %2 gets no such help, because the lines that follow show what was passed
  // over.
  const std::string pattern =
      text.find("%1") == std::string_view::npos ? std::string(text) + " %1" : std::string(text);
  return FillIn(pattern, {std::to_string(done), std::to_string(passedOver)});
}

// An import that filled the list says so, with or without files passed over.
std::string WithListFull(std::string message, std::size_t overLimit, const LanguageTexts& texts) {
  // With nothing over the limit the message goes back untouched, even when it is empty. That is
  // how an import with nothing to tell ends in an empty report.
  if (overLimit == 0) return message;
  const std::string full = WithNumber(texts.Text(kListFullSlot), overLimit);
  // The blank line goes in only when there is a message above it; otherwise the report would begin
  // with two line breaks.
  return message.empty() ? full : message + "\n\n" + full;
}

// For callers that hold every line: the total is the number of lines itself, so 25 lines show 20
// and count 5 more. PassedOverMessage instead passes a count that may be larger than the lines it
// was given.
std::string Listed(const std::vector<std::string>& lines, const LanguageTexts& texts) {
  return FirstLinesAndMore(lines, lines.size(), texts.Text(kMoreEntriesSlot));
}

// A game name as stored (8-bit), quoted.
std::string Quoted(const std::string& stored) { return "\"" + Cp1251ToUtf8(stored) + "\""; }

// The separator goes between parts only, so one part comes back as it is and no parts give an
// empty string.
std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

}  // namespace

std::string FixLeftReason(const CardFixLeft& left, const LanguageTexts& texts) {
  switch (left.why) {
    case CardFixLeft::SharedName:
      return texts.Text(kDuplicateNamesSlot);
    // Finding no similar name and finding several read the same to the user: in both cases the fix
    // has no single file to pair with the game.
    case CardFixLeft::NoLikeName:
    case CardFixLeft::SeveralLike:
      return texts.Text(kGamesWithoutRomSlot);
    case CardFixLeft::NotAFileName:
      return texts.Text(kNameNotFileNameSlot);
    case CardFixLeft::NameTaken:
      return FillIn(texts.Text(kFileExistsSlot), {ShownBytes(left.file)});
    case CardFixLeft::NoRoom:
      // The same text reports how many files a full list left out after an import. Here it stands
      // beside a single finding, so its number is always 1.
      return FillIn(texts.Text(kListFullSlot), {"1"});
  }
  return {};
}

std::string FixRefusalReason(const editor::CardFixLine& line, const LanguageTexts& texts) {
  switch (line.refusal) {
    case FileRenameOutcome::Exists:
      return FillIn(texts.Text(kFileExistsSlot), {ShownBytes(line.file)});
    case FileRenameOutcome::Missing:
      return FillIn(texts.Text(kFileGoneSlot), {ShownBytes(line.file)});
    // Neither outcome has a text of its own, so both end in the reason carried by the line.
    // FixLineNote asks only about lines that were not done.
    case FileRenameOutcome::Done:
    case FileRenameOutcome::Failed:
      break;
  }
  // The system's own words.
  return ShownBytes(line.reason);
}

std::string FixLineNote(const editor::CardFixLine& line, const LanguageTexts& texts) {
  // A refusal comes first: the picture is mentioned only for an action that was done. An empty
  // result tells FixReport to add neither a note nor its ": ".
  if (!line.done) return FixRefusalReason(line, texts);
  if (line.pictureNotUsed.empty()) return {};
  return ShownBytes(line.pictureNotUsed) + " — " +
         texts.Text(line.pictureTooSmall ? kSmallPictureSlot : kUnreadablePictureSlot);
}

// `lines` and `total` are separate so that a caller can stop building lines at kListedPassedOver
// and still have the rest counted: 20 lines with a total of 57 end in "37 more". `lines` must hold
// the first 20 entries, or all of them if there are fewer, since the remainder is worked out from
// the limit and not from lines.size().
std::string FirstLinesAndMore(const std::vector<std::string>& lines, std::size_t total,
                              std::string_view more) {
  std::string shown;
  for (std::size_t i = 0; i < lines.size() && i < kListedPassedOver; ++i) {
    if (i > 0) shown += '\n';
    shown += lines[i];
  }
  // A total of exactly 20 adds nothing, and 21 adds a line for 1 more. The test also keeps the
  // unsigned subtraction below from wrapping round.
  if (total > kListedPassedOver) {
    if (!shown.empty()) shown += '\n';
    shown += WithNumber(more, total - kListedPassedOver);
  }
  return shown;
}

std::string PassedOverMessage(std::string_view summary, std::size_t count,
                              const std::vector<PassedOverLine>& lines,
                              const LanguageTexts& texts) {
  // `count` decides, not `lines`. At 0 the summary is dropped as well, so an import that took
  // every file gives no message here, however many it added.
  if (count == 0) return {};
  std::vector<std::string> named;
  for (const PassedOverLine& line : lines) named.push_back(line.name + ": " + line.reason);
  return std::string(summary) + '\n' +
         FirstLinesAndMore(named, count, texts.Text(kMoreEntriesSlot));
}

std::string PlaceholderNamesText(const LanguageTexts& texts) {
  return FillIn(texts.Text(kPlaceholderNamesSlot), {kDefaultGameName});
}

std::string PictureImportReport(const PictureImportDetails& result, const LanguageTexts& texts) {
  std::vector<PassedOverLine> lines;
  // Only lines that can be shown are built. The full size goes along as `count`, from which the
  // closing line gets its number.
  for (std::size_t i = 0; i < result.passedOver.size() && i < kListedPassedOver; ++i) {
    const PassedOverEntry& entry = result.passedOver[i];
    lines.push_back({ShownBytes(entry.entry), PictureReason(entry.reason, texts)});
  }
  const std::size_t count = result.passedOver.size();
  // The full-list note is added outside PassedOverMessage, so it appears even when no entry was
  // passed over and the inner message is empty.
  return WithListFull(
      PassedOverMessage(Summary(texts.Text(kImportSummarySlot), result.added, count), count, lines,
                        texts),
      result.overLimit, texts);
}

namespace {

// Shared by NotARomLines and RomImportReport, so an entry gets the same reason in both reports.
std::string NotARomReason(const NotARom& entry, const LanguageTexts& texts) {
  switch (entry.why) {
    case NotARom::NoName:
      return texts.Text(kNoNameSlot);
    case NotARom::DotFile:
      return texts.Text(kHiddenFileSlot);
    case NotARom::NotRegularFile:
      break;
  }
  return texts.Text(kRomNotRegularFileSlot);
}

}  // namespace

// Every entry gets a line, with no cut at kListedPassedOver: RomGamesSummary takes its heading's
// number from how many lines there are, and Listed shortens them afterwards.
std::vector<std::string> NotARomLines(const std::vector<NotARom>& entries,
                                      const LanguageTexts& texts) {
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const NotARom& entry : entries) {
    lines.push_back(ShownBytes(entry.entry) + ": " + NotARomReason(entry, texts));
  }
  return lines;
}

std::string RomImportReport(const RomImportDetails& result, const LanguageTexts& texts) {
  std::vector<PassedOverLine> lines;
  // The two kinds of left-out files share one limit, and names that are too long go first. With 12
  // of them and 15 entries that are no ROMs, 12 and then 8 are listed, `count` is 27 and the last
  // line speaks of 7 more.
  for (std::size_t i = 0; i < result.nameTooLong.size() && i < kListedPassedOver; ++i) {
    lines.push_back({ShownBytes(result.nameTooLong[i]), texts.Text(kLongNameSlot)});
  }
  for (const NotARom& entry : result.notRoms) {
    // Testing for equality is enough: the loop above stops at the limit and this one adds a single
    // line per round.
    if (lines.size() == kListedPassedOver) break;
    lines.push_back({ShownBytes(entry.entry), NotARomReason(entry, texts)});
  }
  const std::size_t count = result.nameTooLong.size() + result.notRoms.size();
  return WithListFull(
      PassedOverMessage(Summary(texts.Text(kImportSummarySlot), result.added, count), count, lines,
                        texts),
      result.overLimit, texts);
}

std::string HtmlExportReport(const HtmlExportResult& result, const LanguageTexts& texts) {
  std::vector<PassedOverLine> lines;
  for (std::size_t i = 0; i < result.passedOver.size() && i < kListedPassedOver; ++i) {
    const PassedOverGame& game = result.passedOver[i];
    // A picture that could not be written keeps the system's own words.
    lines.push_back({game.name, game.nameNotFileName ? texts.Text(kNameNotFileNameSlot)
                                                     : ShownBytes(game.reason)});
  }
  const std::size_t count = result.passedOver.size();
  // The first figure is the number of pictures written, not of games exported. There is no list to
  // fill up here, so WithListFull plays no part.
  return PassedOverMessage(Summary(texts.Text(kExportSummarySlot), result.picturesWritten, count),
                           count, lines, texts);
}

std::string WithPlaceholderWarning(std::string report, const editor::Outcome& outcome,
                                   const LanguageTexts& texts) {
  if (!outcome.Has(editor::Warning::PlaceholderName)) return report;
  const std::string warning = PlaceholderNamesText(texts);
  // An import that is otherwise silent still shows the warning, then without the blank line in
  // front.
  return report.empty() ? warning : report + "\n\n" + warning;
}

std::string RomGamesSummary(const RomGamesDetails& result, const LanguageTexts& texts) {
  // Unlike the import reports this text is never empty: the three counts open it even when they
  // are 0. The sections below can therefore put their line breaks in front without checking for
  // text above.
  std::string summary =
      FillIn(texts.Text(kAddedWithPictureSlot), {std::to_string(result.addedWithPicture)}) + '\n' +
      FillIn(texts.Text(kAddedWithoutPictureSlot), {std::to_string(result.addedWithout.size())}) +
      '\n' +
      FillIn(texts.Text(kPicturesNotUsedSlot), {std::to_string(result.picturesNotUsed.size())});
  if (!result.passedOver.empty() || !result.notRoms.empty()) {
    // Entries that are no ROM files and ROMs passed over for their names go under one heading, in
    // that order. Its number is taken from the joined list before Listed cuts it to 20.
    std::vector<std::string> roms = NotARomLines(result.notRoms, texts);
    for (const PassedOverRom& rom : result.passedOver) {
      // Only a name that is too long has a text in the language file here; the other reasons take
      // their words from RomNameChangeText, which is not given `texts`.
      const std::string reason = rom.reason == RomGameName::TooLong
                                     ? texts.Text(kLongNameSlot)
                                     : std::string(RomNameChangeText(rom.reason));
      roms.push_back(ShownBytes(rom.rom) + ": " + reason);
    }
    summary += "\n\n" + FillIn(texts.Text(kRomsPassedOverSlot), {std::to_string(roms.size())}) +
               '\n' + Listed(roms, texts);
  }
  if (!result.renamed.empty()) {
    std::vector<std::string> roms;
    for (const RenamedRom& rom : result.renamed) {
      roms.push_back(ShownBytes(rom.rom) + " → " + Cp1251ToUtf8(rom.name.stored));
    }
    summary += "\n\n" + texts.Text(kRomNamesChangedSlot) + '\n' + Listed(roms, texts);
  }
  if (!result.picturesNotUsed.empty()) {
    std::vector<std::string> names;
    for (const std::string& entry : result.picturesNotUsed) names.push_back(ShownBytes(entry));
    summary += "\n" + Listed(names, texts);
  }
  if (!result.ambiguous.empty()) {
    std::vector<std::string> names;
    for (const AmbiguousPicture& picture : result.ambiguous) {
      std::vector<std::string> others;
      for (const std::string& other : picture.others) others.push_back(ShownBytes(other));
      // Gives "name: chosen (other, other)", so the user sees which file was taken and which ones
      // it was taken over.
      names.push_back(ShownBytes(picture.name) + ": " + ShownBytes(picture.chosen) + " (" +
                      Joined(others, ", ") + ")");
    }
    summary += "\n\n" + texts.Text(kAmbiguousPicturesSlot) + '\n' + Listed(names, texts);
  }
  if (result.overLimit != 0) {
    summary += "\n\n" + FillIn(texts.Text(kListFullSlot), {std::to_string(result.overLimit)});
  }
  return summary;
}

std::string DescribeFixAction(const CardFixAction& action, const GameLibrary& library) {
  // An empty newRom means the file keeps its name, and then no arrow is shown.
  const std::string rom = action.newRom.empty()
                              ? ShownBytes(action.rom)
                              : ShownBytes(action.rom) + " → " + ShownBytes(action.newRom);
  switch (action.kind) {
    case CardFixAction::RenameRom:
      return "ROM " + rom;
    case CardFixAction::RenameGame: {
      // An index past the end of the library gives an empty old name instead of reading outside
      // Games.
      const std::string old = action.game < library.Count()
                                  ? Quoted(EntryNameBytes(library.Games[action.game].Entry()))
                                  : std::string();
      // Games are indexed from 0 but shown from 1, so game 0 reads "1. ".
      return std::to_string(action.game + 1) + ". " + old + " → " + Quoted(action.name) + " (ROM " +
             rom + ")";
    }
    case CardFixAction::AddGameForRom: {
      // The bracket stays open until the return, so that a picture can follow the ROM inside it: +
      // "Name" (ROM file, picture).
      std::string line = "+ " + Quoted(action.name) + " (ROM " + rom;
      if (!action.picture.empty()) line += ", " + ShownBytes(action.picture);
      return line + ')';
    }
  }
  return {};
}

FixPlanText DescribeFixPlan(const CardFixPlan& plan, const GameLibrary& library,
                            const LanguageTexts& texts) {
  FixPlanText described;
  bool placeholders = false;
  for (const CardFixAction& action : plan.actions) {
    // Each action must add exactly one text, in plan order, because FixReport looks them up by the
    // action's index.
    described.actions.push_back(DescribeFixAction(action, library));
    placeholders = placeholders || action.placeholder;
  }
  std::string& question = described.question;
  // Only the question is cut to the first 20 actions; described.actions keeps them all for the
  // report.
  question = texts.Text(kFixPlanSlot) + '\n' + Listed(described.actions, texts);
  if (placeholders) question += "\n\n" + PlaceholderNamesText(texts);
  if (!plan.left.empty()) {
    std::vector<std::string> left;
    for (const CardFixLeft& finding : plan.left) {
      left.push_back(finding.finding.name + " — " + FixLeftReason(finding, texts));
    }
    question += "\n\n" + texts.Text(kFixLeftSlot) + '\n' + Listed(left, texts);
  }
  question += "\n\n" + texts.Text(kFixAskSlot);
  return described;
}

FixReportText FixReport(const FixPlanText& plan, const editor::CardFixOutcome& fixed,
                        const LanguageTexts& texts) {
  std::vector<std::string> done;
  std::vector<std::string> refused;
  for (const editor::CardFixLine& line : fixed.lines) {
    // An outcome line whose index lies outside the plan gets an empty text, but is still counted
    // as done or refused.
    std::string text =
        line.action < plan.actions.size() ? plan.actions[line.action] : std::string();
    if (const std::string note = FixLineNote(line, texts); !note.empty()) text += ": " + note;
    (line.done ? done : refused).push_back(std::move(text));
  }
  FixReportText report;
  report.refusedAny = !refused.empty();
  // Both counts are shown even at 0, while a list follows only when it has lines.
  report.text = FillIn(texts.Text(kFixDoneSlot), {std::to_string(done.size())});
  if (!done.empty()) report.text += '\n' + Listed(done, texts);
  report.text += "\n\n" + FillIn(texts.Text(kFixRefusedSlot), {std::to_string(refused.size())});
  if (!refused.empty()) report.text += '\n' + Listed(refused, texts);
  if (fixed.outcome.Has(editor::Warning::PlaceholderName)) {
    report.text += "\n\n" + PlaceholderNamesText(texts);
  }
  return report;
}

namespace {

// The system's error numbers that have a text of their own, in slot order
// after the codes' texts; any other number keeps the system's sentence.
constexpr int kSystemErrors[] = {ENOENT, EACCES,  EPERM, ENOSPC, EDQUOT, EROFS,        EEXIST,
                                 EISDIR, ENOTDIR, EIO,   ENOMEM, EFBIG,  ENAMETOOLONG, ELOOP};
// Counted back from the last slot: 169 + 1 - 14 = 156. A number added to kSystemErrors moves this
// start down by one unless kLastReasonSlot grows with it.
constexpr int kFirstSystemErrorSlot = kLastReasonSlot + 1 - std::size(kSystemErrors);

// The slot of a code's text, or -1 for a code without one.
int ReasonSlot(const CodedReason& coded) {
  switch (coded.code) {
    case ReasonCode::ListShorterThanHeader:
      return kFirstReasonSlot;
    case ReasonCode::ListWithoutSignature:
      return kFirstReasonSlot + 1;
    case ReasonCode::ListShorterThanCount:
      return kFirstReasonSlot + 2;
    case ReasonCode::ListTrailingBytes:
      return kFirstReasonSlot + 3;
    case ReasonCode::ListEndsInEntries:
      return kFirstReasonSlot + 4;
    case ReasonCode::ListEndsInPictures:
      return kFirstReasonSlot + 5;
    case ReasonCode::ListBadPictureBlocks:
      return kFirstReasonSlot + 6;
    case ReasonCode::TooManyGames:
      return kFirstReasonSlot + 7;
    case ReasonCode::ListFull:
      return kFirstReasonSlot + 8;
    case ReasonCode::NotRegularFile:
      return kFirstReasonSlot + 9;
    case ReasonCode::HardLinks:
      return kFirstReasonSlot + 10;
    case ReasonCode::PictureTooLarge:
      return kFirstReasonSlot + 11;
    case ReasonCode::PictureUnreadable:
      return kFirstReasonSlot + 12;
    case ReasonCode::PictureUnknownType:
      return kFirstReasonSlot + 13;
    case ReasonCode::System:
      // The position in the table is the offset from the first system slot: ENOSPC, at index 3,
      // gives 156 + 3 = 159. Reordering the table would therefore pair errors with the wrong
      // texts.
      for (std::size_t i = 0; i < std::size(kSystemErrors); ++i) {
        if (kSystemErrors[i] == coded.systemError) {
          return kFirstSystemErrorSlot + static_cast<int>(i);
        }
      }
      return -1;
    case ReasonCode::None:
    case ReasonCode::PictureTooSmall:  // said by its own message box
      break;
  }
  return -1;
}

// 14 is the number of codes above with a slot of their own, offsets 0 to 13. A new code or error
// number that does not move the slot limits to match stops the build here, before the two ranges
// can overlap or leave a gap.
static_assert(kFirstSystemErrorSlot == kFirstReasonSlot + 14,
              "the error numbers' texts follow the codes' texts");

}  // namespace

std::string ReasonText(const LanguageTexts& texts, const CodedReason& coded,
                       std::string_view english) {
  const int slot = ReasonSlot(coded);
  // The slot is tested first, so Text is not asked for -1. An empty text counts as no text, which
  // is what UseEnglishReasons relies on.
  if (slot < 0 || texts.Text(slot).empty()) return ShownBytes(english);
  return FillIn(texts.Text(slot),
                {std::to_string(coded.figures[0]), std::to_string(coded.figures[1])});
}

void UseEnglishReasons(LanguageTexts& texts) {
  // The range includes both ends, so the texts of the system's error numbers are emptied along
  // with those of the codes.
  for (int slot = kFirstReasonSlot; slot <= kLastReasonSlot; ++slot) texts.Set(slot, {});
}

std::string WindowTitle(const LanguageTexts& texts, std::string_view filePath, bool modified) {
  const std::string& caption = texts.Text(kWindowTitleSlot);
  // A list without a file that has been changed goes on, so that its untitled name can carry the
  // asterisk.
  if (filePath.empty() && !modified) return caption;
  std::string name =
      filePath.empty() ? texts.Text(kUntitledSlot) : ShownBytes(FileNameOf(filePath));
  if (modified) name += '*';
  // A changed "list.dat" under the caption "Editor" reads "list.dat* - Editor"; with an empty
  // caption the dash goes too.
  return caption.empty() ? name : name + " - " + caption;
}

std::string NamingFile(std::string_view text, std::string_view file, std::string_view reason) {
  std::string message(text);
  // Text T, file F and reason R give "T", then "F: R" on the next line. Without a file the reason
  // takes that line itself, and without a text no line break is put in front.
  if (!file.empty()) {
    if (!message.empty()) message += '\n';
    // The file is added as given, while the reason passes through ShownBytes, so the caller hands
    // over a name already fit to show.
    message += file;
    if (!reason.empty()) message += ": ";
  } else if (!reason.empty() && !message.empty()) {
    message += '\n';
  }
  return message + ShownBytes(reason);
}

}  // namespace tessellon
