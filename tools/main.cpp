#include <string>
#include <string_view>
#include <vector>

#include "LogconvertMain.h"
#include "platform/Env.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
  // Help and version go out through the C library's stdout.
  platform::MakeStandardOutputBinary();
  const std::vector<std::string> utf8 = platform::ProgramArguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  return logconvert::Main(args, platform::DefaultEnv());
}
