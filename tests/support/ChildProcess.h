#pragma once

// A program run by a test as its users run it: in the test's current
// directory or one given, with extra environment variables, standard input
// empty, standard output and error collected (platform/ChildProcess.h).

#include "platform/ChildProcess.h"

namespace testing_support {

using ChildProcess = platform::ChildProcess;

}  // namespace testing_support
