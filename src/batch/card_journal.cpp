// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/card_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "batch/import_pictures.h"
#include "batch/list_export.h"
#include "batch/rom_rename.h"
#include "container/file_names.h"
#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"

namespace tessellon {
namespace {

// Keeps a text journal beside a game list, holding the file moves and game changes of one command
// plus a digest of the list, so an interrupted command can be finished or taken back.
// SerializeCardJournal and ParseCardJournal are two halves of one line format and must change
// together. ListDigest tells which state of the list is on disk. SettleCardFiles brings the ROM
// files to one side of the moves, and ReplayCardGames repeats the game changes on a loaded list.
// Replay looks for ROM files by name, so moves that produce those names have to be settled first.
constexpr std::string_view kFirstLine = "tessellon card journal 1";
// A last line of its own shows a journal that was cut off at a line break, which would otherwise
// parse as a shorter list of ops.
constexpr std::string_view kLastLine = "end";
// A journal lists a command's renames: a fix of a full card renames at most
// the 65,535 ROM files a list can have games for, each line a few hundred
// bytes; anything far beyond that is no journal of ours.
constexpr std::size_t kMaxJournalBytes = std::size_t{64} << 20;
// Counted in decoded bytes; the escaped form in the file may be three times as long.
constexpr std::size_t kMaxFieldBytes = 4096;

// Fields are separated by tabs and lines by line feeds, so those, the
// escape mark itself and every other control byte are written as %XX;
// everything else, names in any encoding included, stays as it is.
bool NeedsEscape(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '%'; }

// Writes the separating tab first, so a field always follows the line's keyword or another field.
// An empty field still leaves its tab and keeps its position. For example, the bytes A, %, tab, B
// are written as A%25%09B.
void AppendField(std::string& line, std::string_view field) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  line += '\t';
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      line += '%';
      line += kHex[byte >> 4];
      line += kHex[byte & 0xF];
    } else {
      line += c;
    }
  }
}

// Takes upper-case digits only, because AppendField writes no others; -1 marks any other
// character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses AppendField and gives nullopt for text it could not have written in that shape: a raw
// control byte, a % without two digits, or lower-case hex. The first size test runs before the
// reserve, so an oversized line allocates nothing; the factor 3 covers a field in which every byte
// is escaped.
std::optional<std::string> Unescaped(std::string_view field) {
  if (field.size() > kMaxFieldBytes * 3) return std::nullopt;
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte != '%') {
      if (NeedsEscape(byte)) return std::nullopt;
      out += field[i];
      continue;
    }
    // Both digits must lie inside the field: in a field of three characters, a % at index 0 passes
    // (2 < 3) and one at index 1 fails.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexDigit(field[i + 1]);
    const int low = HexDigit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  if (out.size() > kMaxFieldBytes) return std::nullopt;
  return out;
}

// Always returns at least one field, even for an empty line, so the caller may use front()
// unchecked. Two tabs in a row give an empty field between them. The views point into the caller's
// text and are valid only as long as it is.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Succeeds only when the whole text is one number that fits the type: from_chars reports overflow
// as an error, and the end test refuses trailing characters. Signed types accept a minus sign, so
// callers check for negative values themselves. Sixteen characters are just enough for a 64-bit
// value in hex.
template <typename Number>
bool ParseNumber(std::string_view text, int base, Number& value) {
  if (text.empty() || text.size() > 16) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Starts from a fresh result, so ops parsed before the bad line are dropped and no caller can act
// on half a journal.
CardJournalRead Damaged(std::string reason) {
  CardJournalRead read;
  read.kind = CardJournalRead::Damaged;
  read.reason = std::move(reason);
  return read;
}

std::string LineText(std::size_t number) { return "line " + std::to_string(number) + ": "; }

// Where a file of the journal is now: at `from`, at `to`, at both names
// (another file took one) or at neither.
struct FilePlace {
  bool atFrom = false;
  bool atTo = false;
};
// Reports places in the op's own terms, whichever way the moves are being settled. When the names
// differ only in letter case, the new name is asked for first and the old one counts only if the
// new one is missing, so one file is never taken for two.
FilePlace PlaceOf(const FolderRenamer& folder, const CardJournalOp& op) {
  // On FAT a change of letter case alone names one file twice.
  if (EqualIgnoringCase(op.from, op.to)) {
    const bool there = folder.Exists(op.to);
    return {!there && folder.Exists(op.from), there};
  }
  return {folder.Exists(op.from), folder.Exists(op.to)};
}

// The 64-bit FNV-1a step. The running hash goes in and comes out, so hashing data in pieces gives
// the same value as hashing it in one go.
std::uint64_t Fnv1a(std::uint64_t hash, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

}  // namespace

// False for a journal that only moves files, and for an empty one.
bool CardJournal::ChangesList() const {
  return std::any_of(ops.begin(), ops.end(),
                     [](const CardJournalOp& op) { return op.kind != CardJournalOp::MoveFile; });
}

std::string CardJournalPath(const std::string& listPath) { return listPath + ".journal"; }

// Ops are written in their order in the journal, which both settling and replay depend on. Only
// the fields a kind uses are written; the others come back empty after parsing.
std::string SerializeCardJournal(const CardJournal& journal) {
  std::string text(kFirstLine);
  text += '\n';
  // Sixteen hex digits and the closing zero. The zero padding matters, since the parser insists on
  // exactly sixteen digits.
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(journal.listDigest));
  text += "digest\t";
  text += digest;
  text += '\n';
  const PictureChoices& choices = journal.choices;
  char background[9];
  // The mask keeps the value to six digits, the exact width the parser requires, and within the
  // buffer.
  std::snprintf(background, sizeof background, "%06x", choices.background & 0xFFFFFFu);
  text += "choices\t" + std::to_string(static_cast<int>(choices.placement)) + '\t' + background +
          '\t' + std::to_string(static_cast<int>(choices.reduction)) + '\t' +
          (choices.dither ? "1" : "0") + '\n';
  for (const CardJournalOp& op : journal.ops) {
    std::string line;
    switch (op.kind) {
      case CardJournalOp::MoveFile:
        line = "move";
        AppendField(line, op.folder);
        AppendField(line, op.from);
        AppendField(line, op.to);
        break;
      case CardJournalOp::RenameGame:
        line = "rename";
        AppendField(line, op.folder);
        AppendField(line, op.rom);
        AppendField(line, op.from);
        AppendField(line, op.to);
        break;
      case CardJournalOp::AppendGame:
        line = "add";
        AppendField(line, op.folder);
        AppendField(line, op.rom);
        AppendField(line, op.to);
        AppendField(line, op.picture);
        break;
      case CardJournalOp::RemoveGame:
        line = "remove";
        AppendField(line, op.from);
        break;
    }
    text += line + '\n';
  }
  text += kLastLine;
  text += '\n';
  return text;
}

// Strict on purpose: any line that does not fit makes the whole journal Damaged. The digest and
// the choices must each appear exactly once, but may stand anywhere between the first line and the
// end line.
CardJournalRead ParseCardJournal(std::string_view text) {
  if (text.size() > kMaxJournalBytes) return Damaged("the journal is too large");
  CardJournalRead read;
  read.kind = CardJournalRead::Read;
  CardJournal& journal = read.journal;
  std::size_t number = 0;
  std::size_t start = 0;
  bool ended = false;
  bool haveDigest = false;
  bool haveChoices = false;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    // Every line, the last included, must close with a line feed, so a final "end" without one
    // counts as cut short.
    if (newline == std::string_view::npos) return Damaged("the journal is cut short");
    const std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    ++number;
    if (ended) return Damaged(LineText(number) + "text after the end");
    if (number == 1) {
      if (line != kFirstLine) return Damaged("not a card journal of this program");
      continue;
    }
    if (line == kLastLine) {
      ended = true;
      continue;
    }
    const std::vector<std::string_view> fields = Split(line);
    const std::string_view kind = fields.front();
    if (kind == "digest") {
      if (haveDigest || fields.size() != 2 || fields[1].size() != 16 ||
          !ParseNumber(fields[1], 16, journal.listDigest)) {
        return Damaged(LineText(number) + "not a digest");
      }
      haveDigest = true;
      continue;
    }
    if (kind == "choices") {
      int placement = 0;
      std::uint32_t background = 0;
      int reduction = 0;
      // The numbers are range-checked before they are cast to the enums below, with Fill and Best
      // as the highest values accepted. An enumerator added after either of them needs this test
      // changed too.
      if (haveChoices || fields.size() != 5 || !ParseNumber(fields[1], 10, placement) ||
          placement < 0 || placement > static_cast<int>(Placement::Fill) || fields[2].size() != 6 ||
          !ParseNumber(fields[2], 16, background) || !ParseNumber(fields[3], 10, reduction) ||
          reduction < 0 || reduction > static_cast<int>(ColourReduction::Best) ||
          (fields[4] != "0" && fields[4] != "1")) {
        return Damaged(LineText(number) + "not the picture choices");
      }
      journal.choices.placement = static_cast<Placement>(placement);
      journal.choices.background = background;
      journal.choices.reduction = static_cast<ColourReduction>(reduction);
      journal.choices.dither = fields[4] == "1";
      haveChoices = true;
      continue;
    }
    std::vector<std::string> values;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      std::optional<std::string> value = Unescaped(fields[i]);
      if (!value) return Damaged(LineText(number) + "a field that is not written as ours");
      values.push_back(std::move(*value));
    }
    CardJournalOp op;
    if (kind == "move" && values.size() == 3) {
      op.kind = CardJournalOp::MoveFile;
      op.folder = std::move(values[0]);
      op.from = std::move(values[1]);
      op.to = std::move(values[2]);
      // Entries of the one folder: a name with a slash would lead out of it.
      if (op.from.empty() || op.to.empty() || op.from.find('/') != std::string::npos ||
          op.to.find('/') != std::string::npos || op.from == "." || op.from == ".." ||
          op.to == "." || op.to == "..") {
        return Damaged(LineText(number) + "not a file of the folder");
      }
    } else if ((kind == "rename" || kind == "add") && values.size() == 4) {
      // The two kinds share four values but not their meaning: value 2 is the old name for a
      // rename and the new name for an add; value 3 is the new name for a rename and the picture
      // for an add.
      op.kind = kind == "rename" ? CardJournalOp::RenameGame : CardJournalOp::AppendGame;
      op.folder = std::move(values[0]);
      op.rom = std::move(values[1]);
      if (kind == "rename") op.from = std::move(values[2]);
      op.to = std::move(values[kind == "rename" ? 3 : 2]);
      if (kind == "add") op.picture = std::move(values[3]);
      // An empty ROM name passes: it marks a game change that hangs on no file.
      if (op.rom.find('/') != std::string::npos) {
        return Damaged(LineText(number) + "not a file of the folder");
      }
    } else if (kind == "remove" && values.size() == 1) {
      op.kind = CardJournalOp::RemoveGame;
      op.from = std::move(values[0]);
    } else {
      return Damaged(LineText(number) + "not a line of a card journal");
    }
    // Game names are entries' name bytes.
    if (op.kind != CardJournalOp::MoveFile &&
        (op.from.size() > kMaxGameNameLength || op.to.size() > kMaxGameNameLength)) {
      return Damaged(LineText(number) + "a game name longer than a game can hold");
    }
    journal.ops.push_back(std::move(op));
  }
  if (number == 0) return Damaged("the journal is empty");
  if (!ended) return Damaged("the journal is cut short");
  if (!haveDigest || !haveChoices) return Damaged("the journal does not say which list it is for");
  return read;
}

// Never throws away the difference between no journal, one that cannot be read and one that is
// damaged: a missing file returns the result as constructed, a failed open or read gives
// Unreadable with the system's text, and bad content gives Damaged.
CardJournalRead ReadCardJournal(const std::string& listPath) {
  const std::string path = CardJournalPath(listPath);
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the
  // regular-file test below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  CardJournalRead read;
  if (fd < 0) {
    if (errno == ENOENT) return read;
    read.kind = CardJournalRead::Unreadable;
    read.reason = std::strerror(errno);
    return read;
  }
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Damaged("the journal is not a regular file");
  }
  std::array<char, 65536> buffer;
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.kind = CardJournalRead::Unreadable;
      read.reason = std::strerror(errno);
      ::close(fd);
      return read;
    }
    if (got == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
    // Stops soon after the limit is passed, leaving the text over it, so ParseCardJournal is the
    // one to refuse it as too large.
    if (text.size() > kMaxJournalBytes) break;
  }
  ::close(fd);
  return ParseCardJournal(text);
}

SafeWriteResult WriteCardJournal(const std::string& listPath, const CardJournal& journal) {
  return WriteTextFile(CardJournalPath(listPath), SerializeCardJournal(journal));
}

// Returns an empty string on success and the system's error text otherwise. A journal that is
// already gone counts as removed, so calling this twice does no harm.
std::string RemoveCardJournal(const std::string& listPath) {
  const std::string path = CardJournalPath(listPath);
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return {};
    return std::strerror(errno);
  }
  // The removal must not come back after a crash while the list it belongs
  // to was saved.
  const std::string_view name = FileNameOf(path);
  // The part before the file name, slash included: "games/list.mdb.journal" gives "games/". A bare
  // file name means the current folder.
  const std::string folder =
      name.size() == path.size() ? std::string(".") : path.substr(0, path.size() - name.size());
  // Syncing the folder is what makes the unlink last. It is a best effort: the journal is already
  // gone here, so a failure is not reported.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// Gives 0 when the list does not exist and nullopt when it cannot be read or is not a regular
// file, so callers must keep the two apart. Otherwise the hash covers the header, the entries it
// announces and the file's size; the data after the entries is not read.
std::optional<std::uint64_t> ListDigest(const std::string& listPath) {
  const int fd = ::open(listPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // The header says how many entries follow; every save of a list the
  // journal concerns changes a name or the count, so these bytes tell it.
  std::vector<std::uint8_t> bytes(kHeaderSize);
  std::size_t have = 0;
  // Reads on from what is already there, so the second call fetches only the entries. The end of
  // the file counts as success with `have` below `size`; only a read error gives false.
  const auto readUpTo = [&](std::size_t size) {
    bytes.resize(size);
    while (have < size) {
      const ssize_t got = ::pread(fd, bytes.data() + have, size - have, static_cast<off_t>(have));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got == 0;
      have += static_cast<std::size_t>(got);
    }
    return true;
  };
  bool ok = readUpTo(kHeaderSize);
  // A file shorter than a header, or with a header that is not recognised, is still hashed from
  // the bytes read so far.
  if (ok && have == kHeaderSize) {
    if (const std::optional<MdbHeaderInfo> header = InspectMdbHeader(bytes)) {
      ok = readUpTo(kHeaderSize + kEntrySize * (std::size_t{header->gameCount} + 1));
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  // Drops the zeros that resize added beyond the end of a short file, so only bytes really read
  // are hashed.
  bytes.resize(have);
  std::uint64_t hash = Fnv1a(0xCBF29CE484222325ULL, bytes);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Feeds the size in byte by byte, lowest first, so the digest does not depend on the machine's
  // byte order.
  for (int shift = 0; shift < 64; shift += 8) {
    const std::uint8_t byte = static_cast<std::uint8_t>(size >> shift);
    hash = Fnv1a(hash, std::span<const std::uint8_t>(&byte, 1));
  }
  // 0 stands for "no file".
  return hash == 0 ? 1 : hash;
}

// Forward finishes the moves, backward undoes them. One move that fails does not stop the rest;
// each gets an entry, in the order handled, with an empty reason when its file is in place.
std::vector<SettledFile> SettleCardFiles(const std::vector<CardJournalOp>& ops, bool forward) {
  std::vector<SettledFile> settled;
  std::vector<const CardJournalOp*> moves;
  for (const CardJournalOp& op : ops) {
    if (op.kind == CardJournalOp::MoveFile) moves.push_back(&op);
  }
  // Undoing must run last to first. After A to B and then C to A, the name A has to be freed by
  // moving it back to C before B can return to A.
  if (!forward) std::reverse(moves.begin(), moves.end());
  for (const CardJournalOp* op : moves) {
    const std::string& from = forward ? op->from : op->to;
    const std::string& to = forward ? op->to : op->from;
    SettledFile file{op->folder, to, {}};
    const FolderRenamer folder(op->folder);
    if (!folder.Ok()) {
      file.reason = op->folder + ": " + folder.Error();
      settled.push_back(std::move(file));
      continue;
    }
    const FilePlace place = PlaceOf(folder, *op);
    const bool atSource = forward ? place.atFrom : place.atTo;
    const bool atTarget = forward ? place.atTo : place.atFrom;
    // With files at both names it cannot be told which one belongs to the op, and a rename could
    // cost one of them, so both stay.
    if (atSource && atTarget) {
      file.reason = "both " + from + " and " + to + " are there: neither was moved";
    } else if (atSource) {
      const FileRenameOutcome moved = folder.Rename(from, to);
      if (!moved.Ok()) file.reason = from + ": " + moved.reason;
    } else if (!atTarget) {
      // A file found only at its target needs no work and gets no reason: that move was done
      // before the interruption.
      file.reason = "neither " + from + " nor " + to + " is there";
    }
    settled.push_back(std::move(file));
  }
  return settled;
}

// Applies the game changes in journal order to the list in memory and returns whether anything
// changed; saving is left to the caller. Each op sees the names left by the ops before it. One
// whose game is not found is skipped, not treated as an error.
bool ReplayCardGames(const CardJournal& journal, GameLibrary& library,
                     const PictureReader& reader) {
  bool changed = false;
  // Compares exact name bytes, letter case included, and searches from the front or from the back,
  // which decides the match when several games share a name.
  const auto named = [&library](const std::string& name, bool last) -> std::optional<std::size_t> {
    const std::size_t count = library.Games.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = last ? count - 1 - k : k;
      if (EntryNameBytes(library.Games[i].Entry()) == name) return i;
    }
    return std::nullopt;
  };
  for (const CardJournalOp& op : journal.ops) {
    if (op.kind == CardJournalOp::MoveFile) continue;
    // A change tied to a ROM is made only if that file is in its folder under this name now, so
    // the list does not follow a move that failed.
    if (!op.rom.empty() && !FolderRenamer(op.folder).Exists(op.rom)) continue;
    switch (op.kind) {
      case CardJournalOp::RenameGame:
        if (const std::optional<std::size_t> game = named(op.from, false)) {
          NameToEntry(op.to, library.Games[*game].Entry());
          changed = true;
        }
        break;
      case CardJournalOp::AppendGame: {
        // A full list skips this game only; later renames and removals still run.
        if (library.Count() >= kMaxGamesInFile) break;
        AddGame(library, op.to);
        if (!op.picture.empty()) {
          // A picture that cannot be made does not hold back the game: it stays added, and only
          // the copy is skipped.
          const MadePicture made = MakeGamePicture(reader, op.picture, journal.choices);
          if (made.Ok()) {
            std::copy(made.block.begin(), made.block.end(), library.Games.back().Picture().begin());
          }
        }
        changed = true;
        break;
      }
      case CardJournalOp::RemoveGame:
        // Takes the last game of that name, because added games stand at the end; an earlier game
        // with the same name is kept.
        if (const std::optional<std::size_t> game = named(op.from, true)) {
          DeleteGame(library, static_cast<std::uint32_t>(*game));
          changed = true;
        }
        break;
      case CardJournalOp::MoveFile:
        break;
    }
  }
  return changed;
}

}  // namespace tessellon
