// Turning a folder of ROM files into games with blank pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "container/game.h"

namespace tessellon {

// Exactly these extensions, lower case only: Beta.BIN does not pass.
inline constexpr std::string_view RomListExtensions[] = {".bin", ".gen"};

bool IsRomListEntry(std::string_view entry);

struct RomImportResult {
  bool folderRead = false;  // false: the folder could not be listed and nothing changed
  std::string error;        // the system's reason when !folderRead
  std::uint32_t added = 0;
  std::uint32_t ignored = 0;             // entries with other extensions
  std::vector<std::string> nameTooLong;  // ROM entries whose name has over 55 characters
};

// Appends one game with a blank picture per ROM file of `folder`, in listing
// order, named after the file without its extension. Existing games and
// Modified are never touched.
RomImportResult ImportRomList(GameLibrary& library, const std::string& folder);

}  // namespace tessellon
