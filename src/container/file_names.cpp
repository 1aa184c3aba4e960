// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/file_names.h"

#include <algorithm>

namespace tessellon {
namespace {}  // namespace

// Cuts paths into name and extension as views into the caller's text, so those results must not
// outlive it; only LowerAscii builds a new string. HasExtension relies on FileExtension, which
// looks for the dot only after the last slash.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FileExtension(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

std::string_view WithoutExtension(std::string_view path) {
  // The extension is a tail of path, so the subtraction cannot wrap: for "a.b.jpg", 7 - 4 leaves
  // the 3 bytes "a.b".
  return path.substr(0, path.size() - FileExtension(path).size());
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Giving both ends makes texts of different lengths unequal instead of reading past a shorter b.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool HasExtension(std::string_view path, std::span<const std::string_view> extensions,
                  LetterCase rule) {
  const std::string_view extension = FileExtension(path);
  return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view wanted) {
    return rule == LetterCase::Exact ? extension == wanted : EqualIgnoringCase(extension, wanted);
  });
}

}  // namespace tessellon
