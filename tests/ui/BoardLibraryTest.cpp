// The logger meets a board library that lacks one of the functions it
// uses: the loader refuses the pair before the program starts, so no window
// opens and no log file is made.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::ScratchDirectory;

// Only guards against a hang: without binding at load the logger would
// open its window and wait for Go.
constexpr auto kHangGuard = 30s;

TEST(BoardLibrary, ALibraryLackingAFunctionStopsTheLoggerAtLoad) {
  const ScratchDirectory scratch;
  const fs::path lib = scratch.Path() / "lib";
  fs::create_directory(lib);
  fs::copy_file(INCOMPLETE_BOARD_PATH, lib / "libtarnix.so.1");

  ChildProcess logger({LOGGER_PATH}, {"QT_QPA_PLATFORM=offscreen", "LD_LIBRARY_PATH=" + lib.string()});
  const auto outcome = logger.Wait(kHangGuard);
  ASSERT_FALSE(outcome.HangGuard) << "the logger started with the incomplete library";
  EXPECT_TRUE(outcome.Exited) << "killed by signal " << outcome.Signal;
  EXPECT_NE(outcome.ExitCode, 0);
  // The loader's own words: which library it found, which function it lacks.
  EXPECT_NE(outcome.Err.find("symbol lookup error"), std::string::npos) << outcome.Err;
  EXPECT_NE(outcome.Err.find("undefined symbol: PIO_DMAPiongIn"), std::string::npos) << outcome.Err;
  EXPECT_EQ(outcome.Out, "");
  // Nothing but the library folder: no log file.
  EXPECT_EQ(ScratchDirectory::Files(), std::vector<fs::path>{fs::path(".") / "lib"});
}

}  // namespace
