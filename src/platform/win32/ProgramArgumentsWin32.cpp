#include <windows.h>
#include <shellapi.h>

#include "platform/ProgramArguments.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// What CommandLineToArgvW allocates, freed with LocalFree.
class WideArguments {
 public:
  WideArguments() : args_(::CommandLineToArgvW(::GetCommandLineW(), &count_)) {}
  ~WideArguments() {
    if (args_ != nullptr) ::LocalFree(args_);
  }
  WideArguments(const WideArguments&) = delete;
  WideArguments& operator=(const WideArguments&) = delete;

  int Count() const noexcept { return args_ == nullptr ? 0 : count_; }
  const wchar_t* operator[](int i) const noexcept { return args_[i]; }

 private:
  int count_ = 0;
  wchar_t** args_;
};

}  // namespace

// main()'s `argv` is in the ANSI code page, where a file name may not fit;
// the command line itself is UTF-16, read back as the C runtime reads it.
std::vector<std::string> ProgramArguments(int, char**) {
  const WideArguments wide;
  std::vector<std::string> utf8;
  for (int i = 1; i < wide.Count(); ++i) utf8.push_back(win32::Narrow(wide[i]));
  return utf8;
}

}  // namespace platform
