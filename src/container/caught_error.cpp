// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/caught_error.h"

#include <exception>
#include <new>

namespace tessellon {

// Rethrows the exception being handled to sort it by type; called outside a catch block, it ends
// in std::terminate.
std::string CaughtErrorReason() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace tessellon
