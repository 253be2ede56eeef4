#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments main() was given, after the program's name, in UTF-8. On
// Windows they are taken from the system's UTF-16 command line instead, as
// `argv` holds them in the code page, where a name may not fit.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
