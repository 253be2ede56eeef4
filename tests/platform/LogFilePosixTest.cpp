// The log file's failed append on POSIX systems, made with a file-size
// limit in a child process.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/FileError.h"
#include "support/ScratchDirectory.h"

namespace platform {
namespace {

// Another program cuts the file short, then an append fails part-way: it is
// cut back to where it began, after what the cut left, never to where the
// file ended before the cut. 0 if that holds, else which check failed.
int FailAnAppendAfterTheFileWasCutShort() {
  const testing_support::ScratchDirectory scratch;
  std::unique_ptr<WritableFile> file = DefaultEnv().CreateNew("log.bin");
  if (!file) return 11;
  file->Append(std::vector<std::uint8_t>(600, 1));
  std::filesystem::resize_file("log.bin", 100);
  try {
    file->Append(std::vector<std::uint8_t>(1200, 2));  // 900 of them fit
    return 12;
  } catch (const FileError&) {
  }
  if (file->Size() != 100) return 13;
  if (testing_support::ScratchDirectory::Contents("log.bin") != std::string(100, '\1')) return 14;
  return 0;
}

// In a child process, where writes past kLimit bytes fail with EFBIG.
[[noreturn]] void UnderAFileSizeLimit(int (*check)()) {
  constexpr rlim_t kLimit = 1000;
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{kLimit, kLimit};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
  std::exit(check());  // through exit(), so LeakSanitizer checks the child too
}

TEST(LogFilePosix, AFailedAppendAfterACutIsCutBackToWhereItBegan) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(UnderAFileSizeLimit(FailAnAppendAfterTheFileWasCutShort), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
