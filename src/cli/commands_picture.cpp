// set-picture and get-picture (to be filled by the picture commands).
#include "cli/cli.h"

namespace tessellon::cli {

std::vector<Command> PictureCommands() { return {}; }

}  // namespace tessellon::cli
