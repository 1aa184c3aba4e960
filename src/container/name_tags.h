// SPDX-License-Identifier: GPL-3.0-or-later
// The bracketed tags that ROM and box-art sets put after a game's name
// ("(USA, Europe)", "(Rev A)", "(En,Fr,De)", "[!]"), told apart by kind, so
// that names can be tidied and pictures chosen by region.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessellon {

enum class NameTag {
  Region,    // "(Europe)", "(USA, Europe)", "(U)", "(JUE)"
  Version,   // "(Rev A)", "(v1.1)", "(Beta)", "(Proto)", "(Demo)"
  Language,  // "(En,Fr,De)", "(M3)"
  Dump,      // "[!]", "[b1]", "[h]", "[T+Rus]": every square-bracket tag
  Other,     // anything else in brackets, which may be part of the name
};

// A bracketed group of a name: its place, its inside and its kind.
struct TagSpan {
  std::size_t begin = 0;  // the opening bracket
  std::size_t end = 0;    // just past the closing bracket
  std::string_view inside;
  NameTag kind = NameTag::Other;
};

// The bracketed groups of `name`, outermost only; an unclosed bracket is no
// group.
std::vector<TagSpan> TagsOf(std::string_view name);

// The kind of a group by its brackets and inside.
NameTag KindOfTag(char opening, std::string_view inside);

// The regions a "(...)" group names, in their full English names ("(U)"
// gives USA), or nothing when it is no region tag.
std::vector<std::string> RegionsOfTag(std::string_view inside);

// Every region a tag can name, in their full English names: the four of
// most sets first (World, USA, Europe, Japan), then the others.
std::vector<std::string> KnownRegions();

// The position just past the bracket that closes the one at `open`, or npos
// when it is never closed.
std::size_t PastClosingBracket(std::string_view name, std::size_t open);

}  // namespace tessellon
