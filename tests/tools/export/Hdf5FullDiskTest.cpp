#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/PollUntil.h"
#include "support/ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

using testing_support::ScratchDirectory;

// The library writes by name, past the test Env, so a full disk is a real
// one: a tmpfs of a few pages, mounted in a mount namespace of the child's
// own (unshare), where an unprivileged user may mount too.
struct FullDiskCase {
  const char* Name;
  const char* Size;  // the tmpfs's
  const char* Scans;
};

// 70,000 scans of 8 channels: a whole chunk of /counts (1 MiB) in the
// blocks, a last partial one at the end.
const FullDiskCase kCases[] = {
    {"InABlocksChunk", "64k", "70000"},
    {"AtTheEnd", "1100k", "70000"},
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.Name; }

class Hdf5FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(Hdf5FullDisk, TellsTheDiskFullAndLeavesNoFile) {
  ScratchDirectory scratch;
  const std::string folder = scratch.Path().string();
  const std::string mountAndExport = std::string("mount -t tmpfs -o size=") + GetParam().Size +
                                     " tmpfs \"$1\" && exec \"$2\" \"$1\" " + GetParam().Scans;
  const auto run = testing_support::RunProgram(
      {"/usr/bin/unshare", "--map-root-user", "--mount", "/bin/sh", "-c", mountAndExport, "sh", folder, EXPORT_TO_FULL_DISK},
      folder, testing_support::kHangDeadline);
  if (run.Out.find("exporting") == std::string::npos) {
    GTEST_SKIP() << "a small tmpfs cannot be mounted here, so no disk fills: " << run.Err;
  }
  EXPECT_EQ(run.ExitCode, 3) << run.Out << run.Err;
  EXPECT_EQ(run.Out, "exporting\nerror: error writing \"out.h5\": No space left on device\n") << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Points, Hdf5FullDisk, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FullDiskCase>& test) { return test.param.Name; });

}  // namespace
