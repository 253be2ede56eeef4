// What the log file is on POSIX systems: an advisory lock for the run,
// the system's reason in a failure.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "format/LogFileName.h"
#include "format/LogFormat.h"
#include "logging/OpenLogFile.h"

#include <memory>
#include "platform/FileError.h"
#include "support/ScratchDirectory.h"

namespace logging {
namespace {

namespace fs = std::filesystem;

// Gives names that start with "20240102_030405"; both tests rely on that prefix being fixed.
const format::LocalTime kTime{2024, 1, 2, 3, 4, 5};

class OpenLogFilePosixTest : public ::testing::Test {
 protected:
  static std::string Contents(const std::string& name) { return testing_support::ScratchDirectory::Contents(name); }
  static std::size_t FileCount() { return testing_support::ScratchDirectory::Files().size(); }

  testing_support::ScratchDirectory scratch_;
  // Refers into scratch_, so it must stay declared after it: members are initialized in
  // declaration order.
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(OpenLogFilePosixTest, HoldsAnExclusiveLockThatReadersIgnore) {
  std::unique_ptr<platform::WritableFile> logFil;
  OpenLogFile(logFil, "1 Hz @ 1", format::lfClearAll, kTime, platform::DefaultEnv());
  const std::string name = format::ComposeLogFileName(kTime, "1 Hz @ 1", format::lfClearAll);

  // A second open gets its own open file description, and flock locks belong to that, so the two
  // conflict even within one process.
  const int other = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // A shared request is refused only by an exclusive lock, and LOCK_NB makes the refusal return at
  // once instead of hanging the test.
  EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  char header[50];
  // Filling all 50 bytes also shows that they reach the file before Close.
  EXPECT_EQ(::read(other, header, sizeof header), 50);  // reading is never blocked

  logFil->Close();
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(OpenLogFilePosixTest, FailureNamesTheFullPathAndTheReason) {
  std::unique_ptr<platform::WritableFile> logFil;
  try {
    // The slash turns "20240102_030405 no such dir" into a missing parent folder, hence ENOENT.
    OpenLogFile(logFil, "no such dir/x", format::lfRaw, kTime, platform::DefaultEnv());
    FAIL() << "expected a file error";
  } catch (const platform::FileError& e) {
    const std::string expectedPath = (dir_ / "20240102_030405 no such dir/x Raw.bin").string();
    EXPECT_NE(std::string(e.what()).find(expectedPath), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    EXPECT_EQ(e.Code(), static_cast<std::uint32_t>(ENOENT));
  }
  // A failed open must leave the caller's pointer empty.
  EXPECT_FALSE(logFil);
}

}  // namespace
}  // namespace logging
