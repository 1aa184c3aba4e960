// The list commands: new, list, info, add, insert, delete, move, sort, rename.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "container/codepage.h"
#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "container/scramble.h"
#include "picture/codec.h"
#include "picture/game_picture.h"

namespace tessellon::cli {
namespace {

void RequireCount(const std::vector<std::string>& args, std::size_t count) {
  if (args.size() < count) throw UsageError{"missing arguments"};
  if (args.size() > count) throw UsageError{"too many arguments"};
}

// Applies `change` to FILE and saves it to FILE or to -o OUT.
template <typename Change>
int EditFile(std::vector<std::string> args, std::size_t count, Change change) {
  const std::string out = TakeOutputOption(args);
  RequireCount(args, count);
  GameLibrary library = OpenLibrary(args[0]);
  change(library, args);
  SaveLibrary(library, out.empty() ? args[0] : out);
  return 0;
}

int RunNew(const std::vector<std::string>& args) {
  RequireCount(args, 1);
  SaveLibrary(GameLibrary{}, args[0]);
  return 0;
}

int RunList(const std::vector<std::string>& args) {
  RequireCount(args, 1);
  const GameLibrary library = OpenLibrary(args[0]);
  std::string out;
  for (std::uint32_t i = 0; i < library.Count(); ++i) {
    out += std::to_string(i);
    out += '\t';
    out += Cp1251ToUtf8(EntryNameBytes(library.Games[i].Entry()));
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Whether a stored (scrambled) block's checksum matches its content.
bool ChecksumMatches(std::vector<std::uint8_t> stored, std::uint32_t checksumEnd) {
  const std::uint32_t expected = Le32(stored.data());
  UnscrambleBlock(stored, static_cast<std::uint32_t>(stored.size()));
  return BlockChecksum(stored, 4, checksumEnd) == expected;
}

int RunInfo(const std::vector<std::string>& args) {
  RequireCount(args, 1);
  // The editor's own reader decides whether the file is valid.
  const GameLibrary library = OpenLibrary(args[0]);
  std::ifstream file(args[0], std::ios::binary);
  if (!file) throw CommandError{args[0] + ": " + std::strerror(errno)};
  std::vector<std::uint8_t> header(kHeaderSize);
  file.read(reinterpret_cast<char*>(header.data()), kHeaderSize);
  const bool headerOk = ChecksumMatches(header, kHeaderSize);
  UnscrambleBlock(header, kHeaderSize);

  const std::uint32_t pictures = Le32(&header[kHeaderPictureOffsetOffset]);
  std::printf("file: %s\n", args[0].c_str());
  std::printf("games: %u\n", library.Count());
  std::printf("header signature: %s\n",
              std::equal(kMdbHeaderTemplate.begin() + 4, kMdbHeaderTemplate.begin() + 24,
                         header.begin() + 4)
                  ? "CSZ_RK02V100 (as expected)"
                  : "unexpected");
  std::printf("header length: %u\n", Le32(&header[24]));
  std::printf("picture size: %u x %u\n", Le16(&header[28]), Le16(&header[30]));
  std::printf("picture block length: %u\n", Le32(&header[32]));
  std::printf("game count field: %u\n", Le32(&header[kHeaderCountOffset]));
  std::printf("first picture offset: %u%s\n", pictures,
              pictures == kHeaderSize + kEntrySize * (library.Count() + 1ull) ? "" : " (unusual)");
  std::printf("header checksum: %s\n", headerOk ? "ok" : "MISMATCH");

  std::size_t bad = 0;
  std::vector<std::uint8_t> entry(kEntrySize);
  std::vector<std::uint8_t> block(kPictureBlockSize);
  for (std::uint32_t i = 0; i < library.Count(); ++i) {
    file.seekg(static_cast<std::streamoff>(kHeaderSize + kEntrySize * i));
    file.read(reinterpret_cast<char*>(entry.data()), kEntrySize);
    file.seekg(static_cast<std::streamoff>(pictures + kPictureBlockSize * std::uint64_t{i}));
    file.read(reinterpret_cast<char*>(block.data()), kPictureBlockSize);
    const bool entryOk = ChecksumMatches(entry, 60);
    const bool blockOk = ChecksumMatches(block, kPictureBlockSize);
    if (!entryOk || !blockOk) ++bad;
    std::printf("game %u: entry checksum %s, picture checksum %s\n", i, entryOk ? "ok" : "MISMATCH",
                blockOk ? "ok" : "MISMATCH");
  }
  std::printf("blocks with a checksum mismatch: %zu\n", bad + (headerOk ? 0 : 1));
  return 0;
}

int RunAdd(const std::vector<std::string>& args) {
  std::vector<std::string> rest = args;
  const std::string out = TakeOutputOption(rest);
  const std::string picturePath = TakeValueOption(rest, "--picture");
  if (rest.size() < 2) throw UsageError{"missing arguments"};
  if (!picturePath.empty() && rest.size() > 2) throw UsageError{"--picture takes exactly one NAME"};
  GameLibrary library = OpenLibrary(rest[0]);
  if (!picturePath.empty()) {
    Bitmap picture = LoadGamePicture(picturePath);
    const PaletteTable palette = ReducePalette(picture);
    AddGameWithPicture(library, Utf8ToCp1251(rest[1]), picture, palette);
  } else {
    for (std::size_t i = 1; i < rest.size(); ++i) AddGame(library, Utf8ToCp1251(rest[i]));
  }
  SaveLibrary(library, out.empty() ? rest[0] : out);
  return 0;
}

int RunInsert(const std::vector<std::string>& args) {
  return EditFile(args, 3, [](GameLibrary& library, const std::vector<std::string>& a) {
    InsertGame(library, ParseIndex(a[1]), Utf8ToCp1251(a[2]));
  });
}

int RunDelete(const std::vector<std::string>& args) {
  return EditFile(args, 2, [](GameLibrary& library, const std::vector<std::string>& a) {
    DeleteGame(library, ParseIndex(a[1]));
  });
}

int RunMove(const std::vector<std::string>& args) {
  return EditFile(args, 3, [](GameLibrary& library, const std::vector<std::string>& a) {
    MoveGame(library, ParseIndex(a[1]), ParseIndex(a[2]));
  });
}

int RunSort(const std::vector<std::string>& args) {
  return EditFile(args, 1, [](GameLibrary& library, const std::vector<std::string>&) {
    SortGames(library);
  });
}

int RunRename(const std::vector<std::string>& args) {
  return EditFile(args, 3, [](GameLibrary& library, const std::vector<std::string>& a) {
    const unsigned index = ParseIndex(a[1]);
    if (index >= library.Count()) throw CommandError{"no game at index " + a[1]};
    // As the window's Apply: the entry is rebuilt from the filtered name.
    NameToEntry(NameFromUtf8(a[2]), library.Games[index].Entry());
  });
}

}  // namespace

unsigned ParseIndex(const std::string& text) {
  if (text == "-1") return kNoIndex;
  if (text.empty() || text.size() > 10) throw UsageError{"not an index: '" + text + "'"};
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw UsageError{"not an index: '" + text + "'"};
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    throw UsageError{"index out of range: '" + text + "'"};
  }
  return static_cast<unsigned>(value);
}

std::string TakeValueOption(std::vector<std::string>& args, const std::string& option) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != option) continue;
    if (i + 1 >= args.size()) throw UsageError{option + " needs a value"};
    std::string value = args[i + 1];
    if (value.empty()) throw UsageError{option + " needs a value"};
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return value;
  }
  return {};
}

std::string TakeOutputOption(std::vector<std::string>& args) { return TakeValueOption(args, "-o"); }

bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

GameLibrary OpenLibrary(const std::string& path) {
  GameLibrary library;
  library.FilePath = path;
  switch (ReadMdbFile(library)) {
    case MdbReadOk:
      return library;
    case MdbReadInvalid:
      throw CommandError{path + ": not a valid MDB.DAT file"};
    case MdbReadError:
      break;
  }
  const int error = errno;
  throw CommandError{path + ": cannot read the file" +
                     (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "")};
}

void SaveLibrary(const GameLibrary& library, const std::string& path) {
  const MdbWriteOutcome outcome = WriteMdbFile(library, path);
  switch (outcome.kind) {
    case MdbWriteOutcome::Written:
      return;
    case MdbWriteOutcome::CreateFailure:
      throw CommandError{path + ": cannot create the file: " + outcome.reason};
    case MdbWriteOutcome::WriteFailure:
      throw CommandError{path + ": saving failed, the file is unchanged: " + outcome.reason};
    case MdbWriteOutcome::TooManyGames:
      throw CommandError{path + ": " + outcome.reason};
  }
}

std::vector<Command> ListCommands() {
  return {
      {"new", "FILE", "write an empty list", RunNew},
      {"list", "FILE", "print each game's index and name", RunList},
      {"info", "FILE", "print the header and check every block's checksum", RunInfo},
      {"add", "FILE NAME... [--picture PICTURE] [-o OUT]",
       "append games with these names (one, with the picture of a BMP, JPEG, GIF or PNG file)",
       RunAdd},
      {"insert", "FILE INDEX NAME [-o OUT]", "insert a game before INDEX", RunInsert},
      {"delete", "FILE INDEX [-o OUT]", "delete the game at INDEX", RunDelete},
      {"move", "FILE FROM TO [-o OUT]", "move the game at FROM to TO", RunMove},
      {"sort", "FILE [-o OUT]", "sort the games by name", RunSort},
      {"rename", "FILE INDEX NAME [-o OUT]", "give the game at INDEX a new name", RunRename},
  };
}

}  // namespace tessellon::cli
