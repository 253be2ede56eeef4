// logconvert's work run in the test's own process over a file system that
// fails a read or a write part-way: the failure is told in the tool's
// words, and no output, whole or partial, is left behind.
#include <gtest/gtest.h>

#include <string>

#include "CheckResult.h"
#include "LogconvertFixture.h"
#include "LogconvertOptions.h"
#include "LogconvertMain.h"
#include "platform/FileError.h"
#include "support/FaultEnv.h"
#include "support/SystemWording.h"

namespace logconvert_testing {
namespace {

using testing_support::FaultEnv;

TEST_F(logconvert, AFailedReadOrWriteLeavesNoOutputAndIsToldInTheToolsWords) {
  const auto data = BoardData(100000, 7);  // 400 KB of Raw, a few buffers' worth
  WriteFile("in Raw.bin", data);
  const std::set<std::string> before = Entries();
  const std::string input = Utf8Name(PathOf("in Raw.bin"));
  const std::string output = Utf8Name(PathOf("out.csv"));

  const struct {
    const char* what;
    bool failRead;
    std::uint32_t code;
    std::string says;
  } cases[] = {
      {"the disk fills", false, testing_support::DiskFullCode(),
       "error writing \"" + output + "\": " + platform::SystemReason(testing_support::DiskFullCode())},
      {"the disk fails a read", true, testing_support::IoErrorCode(),
       platform::IoError(testing_support::IoErrorCode(), "reading", input).what()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultEnv disk;
    if (c.failRead) {
      disk.FailReadAt(300000, c.code);
    } else {
      disk.FailWriteAt(1 << 20, c.code);
    }
    ::logconvert::Options options;
    options.Input = input;
    options.Output = output;
    options.Format = format::lfSingleSample;
    try {
      ::logconvert::Run(options, disk);
      ADD_FAILURE() << "the conversion did not fail";
    } catch (const platform::FileError& e) {
      EXPECT_EQ(e.what(), c.says);
    }
    EXPECT_EQ(Entries(), before) << "an output or a temporary file was left";
    if (c.failRead) {
      EXPECT_THROW(::logconvert::CheckRecording(input, disk), platform::FileError);
    }
  }
}

}  // namespace
}  // namespace logconvert_testing
