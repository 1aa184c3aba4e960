// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/html_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "batch/ordered_work.h"
#include "container/caught_error.h"
#include "container/codepage.h"
#include "container/names.h"
#include "container/safe_write.h"
#include "picture/codec.h"
#include "picture_io/picture_file.h"

namespace tessellon {
namespace {

constexpr const char* kPageHead[] = {
    "<html>",
    "<head><title>Sega Vantor Games</title></head>",
    "<body>",
    "<table border=1>",
};
constexpr const char* kPageTail[] = {
    "</table>",
    "</body></html>",
};
constexpr std::string_view kLineEnd = "\r\n";

void AppendEscaped(std::u16string& out, std::u16string_view name) {
  for (char16_t c : name) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        out += c;
    }
  }
}

// In the link only: "%", "#" and "?" would otherwise start an escape, a
// fragment or a query, and the browser would look for another file.
std::u16string LinkName(std::u16string_view name) {
  std::u16string out;
  for (char16_t c : name) {
    if (c == u'%') {
      out += u"%25";
    } else if (c == u'#') {
      out += u"%23";
    } else if (c == u'?') {
      out += u"%3F";
    } else if (c == u'\uFFFD') {
      // A byte Windows-1251 leaves unassigned: the file's name holds U+FFFD
      // in UTF-8, which the 8-bit page cannot; its escaped bytes name the file.
      out += u"%EF%BF%BD";
    } else {
      out += c;
    }
  }
  return out;
}

std::string CatalogueRow(std::u16string_view name, std::u16string_view stem, std::uint32_t number) {
  std::u16string row = u"<tr><td><img src=\"images\\";
  AppendEscaped(row, LinkName(stem));
  row += u".png\"></img></td><td valign=\"middle\">";
  for (char c : std::to_string(number)) row += static_cast<char16_t>(c);
  row += u". ";
  AppendEscaped(row, name);
  row += u"</td></tr>";
  return Utf16ToCp1251(row);
}

// Names read from a file may hold any byte. A name that would leave the
// images folder, make a file name no one can type, or a hidden file (an
// empty name, ".", "..") gets no picture.
bool IsSafePictureName(std::u16string_view name) {
  if (name.empty() || name.front() == u'.') return false;
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\' || c == u':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The name that decides which file a game overwrites; case is folded so that
// games whose files coincide on a case-blind file system are written in order too.
std::string CollisionKey(std::string fileName) {
  for (char& c : fileName) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return fileName;
}

// The pictures are derived files that the next export makes again, so they
// skip the syncs of a document's save (with a sync per file, writing took
// more time than compressing); each is still written to a temporary file and
// renamed into place, so a full disk never leaves a cut picture where a good
// one was, and a link planted in "images" is replaced, never written through.
std::string WritePictureBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              int newFileMode) {
  SafeWriteOptions options;
  options.newFileMode = newFileMode;  // read once per export, not once per picture
  options.followLinks = false;
  options.durable = false;
  options.removeStaleTemporaries = false;  // the export sweeps the folder once
  const SafeWriteResult written = WriteFileAtomically(
      path, [&bytes](const ByteSink& sink) { return sink(bytes); }, options);
  if (written.Ok()) return {};
  return (written.kind == SafeWriteResult::CreateFailure ? "cannot create the file: "
                                                         : "cannot write the file: ") +
         written.reason;
}

struct GameOutcome {
  bool written = false;
  bool nameNotFileName = false;
  std::string reason;
};

// Writes of games that share a file name happen in library order, so the
// later game's picture is the one left, as when one thread does all the work.
class WriteOrder {
 public:
  explicit WriteOrder(std::size_t count) : finished_(count, 0), previous_(count, kNone) {}

  void SetPrevious(std::size_t i, std::size_t previous) { previous_[i] = previous; }
  void WaitForTurn(std::size_t i) {
    if (previous_[i] == kNone) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_[previous_[i]] != 0; });
  }
  void Finish(std::size_t i) {
    {
      std::lock_guard lock(mutex_);
      finished_[i] = 1;
    }
    changed_.notify_all();
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> finished_;
  std::vector<std::size_t> previous_;
};

BatchOutcome WriteCatalogue(const GameLibrary& library, const std::string& pagePath,
                            const ProgressCallback& progress, const BatchOptions& options,
                            HtmlExportResult& result) {
  const std::size_t count = library.Games.size();

  std::string lines;
  for (const char* line : kPageHead) (lines += line) += kLineEnd;

  const std::filesystem::path pageFolder = std::filesystem::path(pagePath).parent_path();
  const std::string images = pageFolder.empty() ? "images" : (pageFolder / "images").string();
  // Usually it exists from an earlier export. Anything but a real folder (a
  // file, a link that could lead anywhere) stops the export before a byte is
  // written.
  if (::mkdir(images.c_str(), 0777) != 0 && errno != EEXIST) {
    return {BatchOutcome::WriteFailure, images + ": " + std::strerror(errno)};
  }
  struct stat folder {};
  if (::lstat(images.c_str(), &folder) != 0) {
    return {BatchOutcome::WriteFailure, images + ": " + std::strerror(errno)};
  }
  if (!S_ISDIR(folder.st_mode)) {
    return {BatchOutcome::WriteFailure, images + ": " + std::strerror(ENOTDIR)};
  }
  // Nothing else in the folder is touched: each picture's temporary file is
  // removed by its own write, whatever comes of it.
  const int newFileMode = DefaultNewFileMode();

  std::vector<std::u16string> names(count);
  std::vector<std::u16string> stems(count);  // each game's picture file, without ".png"
  std::vector<std::string> paths(count);
  WriteOrder order(count);
  {
    // FAT sees "Alpha" and "ALPHA" as one name, and a card is FAT: a game
    // whose file another game's would coincide with, letter case aside,
    // gets a numbered file of its own, so each row shows its own picture.
    std::unordered_set<std::string> taken;
    for (std::size_t i = 0; i < count; ++i) {
      names[i] = EntryToName(library.Games[i].Entry());
      stems[i] = names[i];  // unsafe names link to no file
      if (!IsSafePictureName(names[i])) continue;
      for (int number = 2; !taken.insert(CollisionKey(Utf16ToUtf8(stems[i]) + ".png")).second;
           ++number) {
        stems[i] = names[i] + u" (";
        for (char c : std::to_string(number)) stems[i] += static_cast<char16_t>(c);
        stems[i] += u')';
      }
      paths[i] = images + "/" + Utf16ToUtf8(stems[i]) + ".png";
    }
  }

  auto produce = [&](std::size_t i) {
    GameOutcome outcome;
    if (paths[i].empty()) {
      outcome.reason = names[i].empty() || names[i].front() == u'.'
                           ? "name would make a hidden file"
                           : "name holds a character that cannot be in a file name";
      outcome.nameNotFileName = true;
      return outcome;
    }
    try {
      // Each picture is read from the opened file as its turn comes.
      PictureBlock block;
      const BlockRead read = library.Games[i].ReadPicture(block);
      if (!read.Ok()) {
        order.Finish(i);
        outcome.reason = read.reason;
        return outcome;
      }
      Bitmap picture;
      DecodePicture(block, picture);
      std::vector<std::uint8_t> png;
      PictureSaveResult encoded = SavePictureBytes(picture, PictureFormat::Png, png);
      outcome.reason = std::move(encoded.reason);
      if (encoded.Ok()) {
        order.WaitForTurn(i);
        outcome.reason = WritePictureBytes(paths[i], png, newFileMode);
      }
      outcome.written = outcome.reason.empty();
    } catch (...) {
      outcome.reason = CaughtErrorReason();
    }
    // Also after a failure, so that a later game of the same name can go on.
    order.Finish(i);
    return outcome;
  };
  auto consume = [&](std::size_t i, GameOutcome outcome) {
    if (!outcome.written) {
      result.passedOver.push_back({static_cast<std::uint32_t>(i), Utf16ToUtf8(names[i]),
                                   std::move(outcome.reason), outcome.nameNotFileName});
      return;
    }
    (lines += CatalogueRow(names[i], stems[i], static_cast<std::uint32_t>(i + 1))) += kLineEnd;
    ++result.picturesWritten;
    if (progress) {
      progress({static_cast<std::uint32_t>(std::uint64_t{i} * 100 / count),
                static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(count)});
    }
  };
  batch_detail::RunInOrder<GameOutcome>(count, WorkerCount(options), produce, consume);

  for (const char* line : kPageTail) (lines += line) += kLineEnd;
  const SafeWriteResult written = WriteFileAtomically(pagePath, [&](const ByteSink& sink) {
    return sink(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()));
  });
  if (written.kind != SafeWriteResult::Written) return {BatchOutcome::WriteFailure, written.reason};
  return {};
}

}  // namespace

HtmlExportResult ExportHtmlCatalogue(const GameLibrary& library, const std::string& pagePath,
                                     const ProgressCallback& progress,
                                     const BatchOptions& options) {
  HtmlExportResult result;
  const BatchOutcome ran = StopOnError(
      [&] { result.outcome = WriteCatalogue(library, pagePath, progress, options, result); });
  if (!ran.Ok()) result.outcome = ran;
  return result;
}

}  // namespace tessellon
