#include "platform/ProgramArguments.h"

namespace platform {

// The system passes the bytes as they were given: UTF-8 on any system set
// up this century.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return {argv + 1, argv + argc};
}

}  // namespace platform
