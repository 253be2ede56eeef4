#pragma once

#include <exception>
#include <string>

namespace logging {

// What an error that ended a worker's work was, in the run log's words:
// "out of memory" for an allocation that failed, the error's own text
// otherwise.
std::string WhatStopped(const std::exception_ptr& error);

}  // namespace logging
