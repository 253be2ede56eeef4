// Windows gives the arguments as UTF-16 (wmain, linked with -municode); the
// program works in UTF-8 and widens names again at each system call.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "LogconvertMain.h"
#include "platform/win32/WideText.h"

int wmain(int argc, wchar_t** argv) {
  // Text mode would turn each LF of a CR LF line end into CR LF again.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> utf8;
  for (int i = 1; i < argc; ++i) utf8.push_back(platform::win32::Narrow(argv[i]));
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  return logconvert::Main(args);
}
