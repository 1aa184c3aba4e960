// SPDX-License-Identifier: GPL-3.0-or-later
// What a file that a command would write over holds, so that an output never
// replaces a file of another kind: a list written over a photo, a CSV over
// the very list it was made from.
#pragma once

#include <optional>
#include <string>

namespace tessellon {

enum class FileKind {
  Missing,  // nothing there (or an empty file): any output may take the name
  List,     // a game list: its header is one that a list writer makes
  Picture,  // BMP, JPEG, GIF, PNG or WebP by its signature
  Text,     // no NUL byte in its first 4 KiB: CSV, plain text, HTML
  Folder,
  Other,  // anything else: a ROM, an archive, ...
};

// The kind of what is at `path` (links followed), judged by its first bytes.
FileKind FileKindAt(const std::string& path);

// "a game list", "a picture", ...
const char* FileKindText(FileKind kind);

// Nothing when an output of kind `writes` may go to `path`: nothing is there,
// or a file of the same kind (a list over a list, a picture over a picture).
// Otherwise the reason, naming what would be lost.
std::optional<std::string> OutputRefusal(const std::string& path, FileKind writes);

}  // namespace tessellon
