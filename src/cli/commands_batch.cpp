// import-pictures, import-roms, export-html (to be filled by the batch commands).
#include "cli/cli.h"

namespace tessellon::cli {

std::vector<Command> BatchCommands() { return {}; }

}  // namespace tessellon::cli
