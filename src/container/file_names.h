// SPDX-License-Identifier: GPL-3.0-or-later
// File names as bytes: the extension is the part of the last path component
// from its last "." to the end, dot included, and empty without a ".".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessellon {

// How extensions are compared: byte for byte, or with A-Z and a-z alike.
enum class LetterCase { Exact, Any };

// The last path component: everything after the last "/".
std::string_view FileNameOf(std::string_view path);
// ".jpg" for "shots/a.b.jpg", "." for "trail.", "" for "noext" and "a.b/noext".
std::string_view FileExtension(std::string_view path);
// The path without FileExtension: "a.b" for "a.b.jpg", "" for ".png".
std::string_view WithoutExtension(std::string_view path);
// Whether FileExtension(path) is one of `extensions` (each with its dot) by `rule`.
bool HasExtension(std::string_view path, std::span<const std::string_view> extensions,
                  LetterCase rule);
// ASCII letters compared without regard to case; every other byte as it is.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// A-Z made a-z; every other byte as it is.
inline constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string LowerAscii(std::string_view text);

}  // namespace tessellon
