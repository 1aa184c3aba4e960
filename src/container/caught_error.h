// SPDX-License-Identifier: GPL-3.0-or-later
// What an error caught at a layer's edge says, so that it can travel on as
// the reason of a result instead of as an exception.
#pragma once

#include <string>

namespace tessellon {

// Inside a catch block: what the error being handled says, for a person to
// read ("out of memory" for a failed allocation).
std::string CaughtErrorReason();

}  // namespace tessellon
