// SPDX-License-Identifier: GPL-3.0-or-later
// set-picture and get-picture, and the picture load rules that add
// --picture shares: the editor's Load picture without a window.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "picture_io/picture_file.h"

namespace tessellon::cli {
namespace {

// Moves pictures between image files and the games of a list. Setting one parses the options into
// choices, locks and opens the list, hands the choices to the document, loads the image through
// it, selects the game, sets the picture and saves. Getting one goes the other way, with the
// output path checked before the list is opened. Option parsing and loading stand outside the
// unnamed namespace so that other commands can apply the same rules; failures leave as UsageError
// or CommandError.
std::string SizeText(const PictureIntake& intake) {
  return std::to_string(intake.sourceWidth) + " x " + std::to_string(intake.sourceHeight);
}

// The extension alone decides the format. An unknown one is a usage error, raised before the list
// is opened.
PictureFormat OutputFormat(const std::string& path) {
  const std::optional<PictureFormat> format = PictureFormatFromPath(path);
  if (!format) throw UsageError{"OUT must end in .bmp, .jpg, .jpeg, .gif or .png: '" + path + "'"};
  return *format;
}

// set-picture FILE INDEX PICTURE [-o OUT]
int RunSetPicture(const std::vector<std::string>& args) {
  std::vector<std::string> rest = args;
  const std::string out = TakeOutputOption(rest);
  // The options have to come out of the copy first, because the argument count and the positions
  // used below hold only for what remains.
  const PictureChoices choices = TakePictureChoices(rest);
  const MdbSaveOptions save = TakeSaveOptions(rest);
  EndOptions(rest);
  if (rest.size() < 3) throw UsageError{"missing arguments"};
  if (rest.size() > 3) throw UsageError{"too many arguments"};
  const unsigned index = ParseIndex(rest[1]);
  // Declared before the document and so destroyed after it; the lock covers the whole of read,
  // change and save.
  const FileLock lock = LockList(rest[0]);
  editor::EditorDocument document = OpenDocument(rest[0]);
  // Has to come before LoadGamePicture, which loads through this document and takes no choices of
  // its own.
  document.SetChoices(choices);
  document.SetSaveOptions(save);
  // Indices are 0-based, so an index equal to the count is already past the end. Checking here
  // spares loading a picture that has no game to go to.
  if (index >= document.Count()) throw CommandError{"no game at index " + rest[1]};
  const PictureIntake picture = LoadGamePicture(document, rest[2]);
  // SetPicture takes no index, so the game must be selected first.
  SelectIndex(document, index);
  document.SetPicture(picture);
  SaveDocument(document, out.empty() ? rest[0] : out);
  return 0;
}

// get-picture FILE INDEX OUT
int RunGetPicture(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool force = TakeFlag(args, "--force");
  EndOptions(args);
  if (args.size() < 3) throw UsageError{"missing arguments"};
  if (args.size() > 3) throw UsageError{"too many arguments"};
  const unsigned index = ParseIndex(args[1]);
  const PictureFormat format = OutputFormat(args[2]);
  // Checked before the list is opened, so a refused output path costs no reading and writes
  // nothing.
  RequireOutputKind(args[2], FileKind::Picture, force);
  const editor::EditorDocument document = OpenDocument(args[0]);
  if (index >= document.Count()) throw CommandError{"no game at index " + args[1]};
  // The cast follows the range check above, so the index is known to name a game.
  const Bitmap picture = document.TakePicture(static_cast<int>(index));
  const PictureSaveResult saved = SavePictureFile(picture, args[2], format);
  if (!saved.Ok()) throw CommandError{args[2] + ": " + saved.reason};
  return 0;
}

}  // namespace

// Takes the picture options out of args and leaves the rest for the caller, so call it before the
// plain arguments are counted. Options that are not given keep the defaults of PictureChoices.
PictureChoices TakePictureChoices(std::vector<std::string>& args) {
  PictureChoices choices;
  // Counts the distinct placement flags, since each pass overwrites the last choice; --crop with
  // --fill gives 2 and is refused.
  int placements = 0;
  for (const auto& [flag, placement] :
       {std::pair{"--crop", Placement::Crop}, std::pair{"--fit", Placement::Fit},
        std::pair{"--fill", Placement::Fill}}) {
    if (TakeFlag(args, flag)) {
      choices.placement = placement;
      ++placements;
    }
  }
  if (placements > 1) throw UsageError{"choose one of --crop, --fit and --fill"};
  if (const std::string colour = TakeValueOption(args, "--background"); !colour.empty()) {
    // Exactly six hex digits, with no # or 0x in front. This also means std::stoul below can
    // neither fail nor overflow.
    const bool hex = colour.size() == 6 &&
                     colour.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!hex) throw UsageError{"--background takes a colour as RRGGBB: '" + colour + "'"};
    const unsigned long rgb = std::stoul(colour, nullptr, 16);
    // The casts keep the low 8 bits of each shift: FF8000 gives red FF, green 80 (from FF80) and
    // blue 00.
    choices.background =
        MakeColor(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb));
  }
  if (const std::string colours = TakeValueOption(args, "--colours"); !colours.empty()) {
    if (colours == "classic") {
      choices.reduction = ColourReduction::Classic;
    } else if (colours == "best") {
      choices.reduction = ColourReduction::Best;
    } else {
      throw UsageError{"--colours takes classic or best: '" + colours + "'"};
    }
  }
  choices.dither = TakeFlag(args, "--dither");
  return choices;
}

PictureIntake LoadGamePicture(const editor::EditorDocument& document, const std::string& path) {
  editor::PictureOutcome loaded = document.LoadPicture(path);
  // Only these two statuses stop the command; with any other the intake goes back to the caller.
  switch (loaded.outcome.status) {
    case editor::Status::PictureUnreadable:
      throw CommandError{path + ": " + loaded.outcome.reason};
    case editor::Status::PictureTooSmall:
      throw CommandError{path + ": the picture is " + SizeText(loaded.intake) +
                         " pixels; a game's picture needs at least 120 x 112"};
    default:
      break;
  }
  // A cut picture is still used, so this is a warning on stderr and the command goes on.
  if (loaded.outcome.Has(editor::Warning::PictureCut)) {
    std::fprintf(stderr, "warning: %s is %s pixels; only its top-left 120 x 112 pixels are used\n",
                 path.c_str(), SizeText(loaded.intake).c_str());
  }
  // A member of a local is not moved implicitly on return, so without std::move the intake would
  // be copied.
  return std::move(loaded.intake);
}

std::vector<Command> PictureCommands() {
  return {
      {"set-picture",
       "FILE INDEX PICTURE [-o OUT] [--no-backup] [--crop|--fit|--fill] [--background RRGGBB] "
       "[--colours classic|best] [--dither]",
       "give the game at INDEX the picture from a BMP, JPEG, GIF or PNG file", RunSetPicture},
      {"get-picture", "FILE INDEX OUT [--force]",
       "write the picture of the game at INDEX as BMP, JPEG, GIF or PNG (by OUT's extension)",
       RunGetPicture},
  };
}

}  // namespace tessellon::cli
