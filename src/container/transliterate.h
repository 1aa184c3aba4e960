// SPDX-License-Identifier: GPL-3.0-or-later
// Turning text the console cannot show into the nearest text it can, for the
// names Tessellon proposes itself (games made from file names, fixes of a
// card). Names typed by the user go through it only when asked to.
#pragma once

#include <string>
#include <string_view>

namespace tessellon {

// Latin letters with accents become their base letters (é -> e, ß -> ss,
// ø -> o, æ -> ae), typographic marks their plain forms (’ -> ', – and — ->
// -, … -> ...), "&" becomes the word "and", ™ ® © are dropped, Cyrillic is written in Latin letters by
// the Russian passport scheme (ICAO Doc 9303: ж -> zh, х -> kh, ц -> ts,
// щ -> shch, ю -> iu, я -> ia, ъ -> ie, ь dropped), fullwidth forms become
// ASCII, and every run of white space becomes one space with none at either
// end. Characters it has no rule for are kept: the name filter decides.
std::u16string TransliterateText(std::u16string_view text);

// A name proposed from `text`: transliterated, then narrowed to the code
// page, filtered and cut to 55 characters as every name is.
struct ProposedName {
  std::string stored;  // the 8-bit name
  // Nothing was left of a text that was not empty: `stored` is the
  // placeholder. An empty text gives the empty name, as the filter does.
  bool placeholder = false;
};
ProposedName ProposeGameName(std::u16string_view text);

}  // namespace tessellon
