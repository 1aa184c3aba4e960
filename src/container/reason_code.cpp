// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/reason_code.h"

#include <cstring>

namespace tessellon {

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace tessellon
