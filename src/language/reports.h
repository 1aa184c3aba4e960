// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor tells the user after a command, built once over the
// language's texts: the summaries of every import and export with what they
// passed over, the ROM card fix's plan and report, the window title and the
// message that names a file and the system's reason. UTF-8 text; each front
// end shows it as it is (the window wraps it in a QString, the page calls it
// through its binding).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/card_fix.h"
#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "batch/rom_games.h"
#include "container/game.h"
#include "container/reason_code.h"
#include "editor/editor_document.h"
#include "language/language_texts.h"
#include "language/text_slots.h"

namespace tessellon {

// How many passed-over entries a report lists by name; the rest are counted.
inline constexpr std::size_t kListedPassedOver = 20;

// One file or game left out, as a report lists it.
struct PassedOverLine {
  std::string name;
  std::string reason;
};

// At most kListedPassedOver of `lines`, one a line, then `more` with the
// number of the `total` that were not listed.
std::string FirstLinesAndMore(const std::vector<std::string>& lines, std::size_t total,
                              std::string_view more);

// The summary line, then the lines "name: reason", then how many more were
// left out. Empty when nothing was passed over.
std::string PassedOverMessage(std::string_view summary, std::size_t count,
                              const std::vector<PassedOverLine>& lines, const LanguageTexts& texts);

// The warning for games that got the placeholder name.
std::string PlaceholderNamesText(const LanguageTexts& texts);

// The reports of the two imports and the HTML export: empty when nothing was
// passed over and the list did not fill up.
std::string PictureImportReport(const PictureImportDetails& result, const LanguageTexts& texts);
std::string RomImportReport(const RomImportDetails& result, const LanguageTexts& texts);
std::string HtmlExportReport(const HtmlExportResult& result, const LanguageTexts& texts);

// "entry: reason" for each entry with a ROM extension that is no ROM file.
std::vector<std::string> NotARomLines(const std::vector<NotARom>& entries,
                                      const LanguageTexts& texts);

// `report` followed by the placeholder-name warning when the import's
// outcome carries it.
std::string WithPlaceholderWarning(std::string report, const editor::Outcome& outcome,
                                   const LanguageTexts& texts);

// The summary of games made from ROMs: the three counts, then the ROM files
// passed over and why, the ROM names the name rules changed (the console
// looks a ROM up by its game's name), the pictures not used, the ambiguous
// picture names and the ROM files the full list left out.
std::string RomGamesSummary(const RomGamesDetails& result, const LanguageTexts& texts);

// Why a finding is left out of a fix plan.
std::string FixLeftReason(const CardFixLeft& left, const LanguageTexts& texts);
// Why a fix's action was not done (a file in the way, a file gone, the
// system's reason).
std::string FixRefusalReason(const editor::CardFixLine& line, const LanguageTexts& texts);
// What the report adds to an action's line: why it was not done, or the
// picture a game added without it could not take; empty for neither.
std::string FixLineNote(const editor::CardFixLine& line, const LanguageTexts& texts);

// One line of a fix plan's action, naming the game as `library` holds it now.
std::string DescribeFixAction(const CardFixAction& action, const GameLibrary& library);

// A fix plan as the user is asked about it. Built before the fix, while the
// games still carry the names the plan saw; the report reuses `actions`.
struct FixPlanText {
  std::vector<std::string> actions;  // DescribeFixAction of each, in plan order
  std::string question;
};
FixPlanText DescribeFixPlan(const CardFixPlan& plan, const GameLibrary& library,
                            const LanguageTexts& texts);

// What the fix did and did not do, line by line.
struct FixReportText {
  std::string text;
  bool refusedAny = false;  // some action was not done
};
FixReportText FixReport(const FixPlanText& plan, const editor::CardFixOutcome& fixed,
                        const LanguageTexts& texts);

// The sentence a front end shows for a coded reason: the language's text of
// the code with its figures, or `english` (the core's own sentence) for a
// code without a text or whose text is empty.
std::string ReasonText(const LanguageTexts& texts, const CodedReason& coded,
                       std::string_view english);

// Empties the texts of the reason codes, so that ReasonText gives the core's
// English sentences, which name more (a picture's size, a file) than a line
// of the language file can: for an English front end.
void UseEnglishReasons(LanguageTexts& texts);

// The window title: the caption alone for a new empty list, else the file's
// name (or the untitled name), a * when modified, then the caption.
std::string WindowTitle(const LanguageTexts& texts, std::string_view filePath, bool modified);

// A message naming a file: the text, then on its own line the file, then the
// reason after ": "; parts that are empty are left out with their separators.
std::string NamingFile(std::string_view text, std::string_view file, std::string_view reason);

}  // namespace tessellon
