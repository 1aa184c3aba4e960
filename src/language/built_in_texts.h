// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the two language files that ship with the program,
// assets/lang/ru.dat and en.dat, compiled in when the program is built. The
// Russian file is the program's own default for every slot, so the window,
// the page and any translator read the same words from the same file. Plain
// C++, so every front end (the window, the page's module, the CLI) has them.
#pragma once

#include <string_view>

namespace tessellon {

enum class BuiltInLanguage { Russian, English };

// Slot n's text in the language's file as UTF-8, each backslash-n of the file
// made a line break ("\n"); empty for a slot the file has no line for.
std::string_view BuiltInText(BuiltInLanguage language, int slot);

// How many slots the file fills: its lines, without the "#language:" line.
int BuiltInSlotCount(BuiltInLanguage language);

// The program's default text of a slot.
inline std::string_view RussianText(int slot) {
  return BuiltInText(BuiltInLanguage::Russian, slot);
}

}  // namespace tessellon
