// set-picture and get-picture, and the picture load rules that add
// --picture shares: the editor's Load picture without a window.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "picture/codec.h"
#include "picture_io/picture_file.h"

namespace tessellon::cli {
namespace {

std::string SizeText(const Bitmap& bitmap) {
  return std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height());
}

PictureFormat OutputFormat(const std::string& path) {
  const std::optional<PictureFormat> format = PictureFormatFromPath(path);
  if (!format) throw UsageError{"OUT must end in .bmp, .jpg, .jpeg, .gif or .png: '" + path + "'"};
  return *format;
}

// set-picture FILE INDEX PICTURE [-o OUT]
int RunSetPicture(const std::vector<std::string>& args) {
  std::vector<std::string> rest = args;
  const std::string out = TakeOutputOption(rest);
  const MdbSaveOptions save = TakeSaveOptions(rest);
  if (rest.size() < 3) throw UsageError{"missing arguments"};
  if (rest.size() > 3) throw UsageError{"too many arguments"};
  const unsigned index = ParseIndex(rest[1]);
  GameLibrary library = OpenLibrary(rest[0]);
  if (index >= library.Count()) throw CommandError{"no game at index " + rest[1]};
  Bitmap picture = LoadGamePicture(rest[2]);
  const PaletteTable palette = ReducePalette(picture);
  EncodePicture(picture, palette, library.Games[index].Picture());
  SaveLibrary(library, out.empty() ? rest[0] : out, save);
  return 0;
}

// get-picture FILE INDEX OUT
int RunGetPicture(const std::vector<std::string>& args) {
  if (args.size() < 3) throw UsageError{"missing arguments"};
  if (args.size() > 3) throw UsageError{"too many arguments"};
  const unsigned index = ParseIndex(args[1]);
  const PictureFormat format = OutputFormat(args[2]);
  const GameLibrary library = OpenLibrary(args[0]);
  if (index >= library.Count()) throw CommandError{"no game at index " + args[1]};
  Bitmap picture;
  DecodePicture(library.Games[index].Picture(), picture);
  const std::string reason = SavePictureFile(picture, args[2], format);
  if (!reason.empty()) throw CommandError{args[2] + ": " + reason};
  return 0;
}

}  // namespace

Bitmap LoadGamePicture(const std::string& path) {
  PictureLoadResult loaded = LoadPictureFile(path);
  if (loaded.kind != PictureLoadResult::Ok) throw CommandError{path + ": " + loaded.reason};
  Bitmap& picture = loaded.bitmap;
  if (picture.Width() < kPictureWidth || picture.Height() < kPictureHeight) {
    throw CommandError{path + ": the picture is " + SizeText(picture) +
                       " pixels; a game's picture needs at least 120 x 112"};
  }
  if (picture.Width() > kPictureWidth || picture.Height() > kPictureHeight) {
    std::fprintf(stderr, "warning: %s is %s pixels; only its top-left 120 x 112 pixels are used\n",
                 path.c_str(), SizeText(picture).c_str());
    picture.Resize(kPictureWidth, kPictureHeight);
  }
  return std::move(picture);
}

std::vector<Command> PictureCommands() {
  return {
      {"set-picture", "FILE INDEX PICTURE [-o OUT] [--no-backup]",
       "give the game at INDEX the picture from a BMP, JPEG, GIF or PNG file", RunSetPicture},
      {"get-picture", "FILE INDEX OUT",
       "write the picture of the game at INDEX as BMP, JPEG, GIF or PNG (by OUT's extension)",
       RunGetPicture},
  };
}

}  // namespace tessellon::cli
