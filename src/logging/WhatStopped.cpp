/*
 * Rethrows a captured exception so that its type selects the text.
 */
#include "logging/WhatStopped.h"

#include <new>
#include <stdexcept>

namespace logging {

std::string WhatStopped(const std::exception_ptr& error) {
  // bad_alloc derives from std::exception, so its handler must come first.
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace logging
