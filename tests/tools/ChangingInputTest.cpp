// logconvert's work run in the test's own process over a file system that
// changes the input beneath it after its first read: cut short, grown, or
// another file put under its name. The conversion and the check both say
// so, naming the file and what changed, and no output is left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "CheckResult.h"
#include "LogconvertFixture.h"
#include "LogconvertOptions.h"
#include "LogconvertMain.h"
#include "ToolError.h"
#include "support/ChangingEnv.h"
#include "support/FaultEnv.h"
#include "support/TestPlatform.h"

namespace logconvert_testing {
namespace {

using testing_support::ChangingEnv;

TEST_F(logconvert, AnInputThatChangesWhileItIsReadIsToldAndLeavesNoOutput) {
  // More than the check's first read of a megabyte, and many buffers of a
  // conversion, so that reading goes on after the change.
  const auto data = BoardData(300000, 9);
  const auto other = BoardData(300000, 10);  // the same size: only its identity tells
  const std::string input = Utf8Name(PathOf("in Raw.bin"));
  const fs::path path = PathOf("in Raw.bin");
  const std::string size = std::to_string(data.size());
  const struct {
    const char* what;
    std::function<void()> change;
    std::string says;   // after the name
    bool identity;      // the name made to lead elsewhere, which Windows refuses while the input is open
  } cases[] = {
      {"cut short", [&] { fs::resize_file(path, 30000); },
       "changed while it was read: it shrank from " + size + " to 30000 bytes", false},
      {"cut to nothing", [&] { fs::resize_file(path, 0); },
       "changed while it was read: it shrank from " + size + " to 0 bytes", false},
      {"grown",
       [&] { std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, 'x'); },
       "changed while it was read: it grew from " + size + " to " + std::to_string(data.size() + 4096) + " bytes",
       false},
      {"another file renamed over it",
       [&] {
         WriteFile("other", other);
         fs::rename(PathOf("other"), path);
       },
       "changed while it was read: another file took its name", true},
      {"deleted and made anew",
       [&] {
         fs::remove(path);
         WriteFile("in Raw.bin", other);
       },
       "changed while it was read: another file took its name", true},
      {"deleted", [&] { fs::remove(path); },
       "changed while it was read: its name no longer leads to it (deleted or renamed)", true},
  };
  for (const auto& c : cases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (check ? ", --check" : ", -f all"));
      WriteFile("in Raw.bin", data);
      const std::set<std::string> before = Entries();
      bool refused = false;
      ChangingEnv disk([&] {
        try {
          c.change();
        } catch (const fs::filesystem_error&) {
          refused = true;
        }
      });
      const std::string told = "\"" + input + "\" " + c.says;
      try {
        if (check) {
          (void)::logconvert::CheckRecording(input, disk);
        } else {
          ::logconvert::Options options;
          options.Input = input;
          options.Output = Utf8Name(PathOf("out.csv"));
          options.Format = lfAllChannels;
          (void)::logconvert::Run(options, disk);
        }
        EXPECT_TRUE(refused) << "the change was not told";
      } catch (const ::logconvert::RunError& e) {
        EXPECT_FALSE(refused);
        EXPECT_EQ(e.what(), told);
      }
      EXPECT_TRUE(disk.Changed());
      if (c.identity && !testing_support::kOpenInputsCanBeReplaced) {
        EXPECT_TRUE(refused) << "the system let the open input be replaced or deleted";
        // The input read as it was, converted whole; the file meant to
        // replace it left beside it.
        std::error_code ignored;
        if (!check) fs::remove(PathOf("out.csv"), ignored);
        fs::remove(PathOf("other"), ignored);
      } else {
        EXPECT_FALSE(refused);
      }
      // No output, whole or partial, nor a temporary file beside it.
      std::set<std::string> after = Entries();
      after.insert("in Raw.bin");  // or not, when it was deleted
      EXPECT_EQ(after, before);
    }
  }
}

}  // namespace
}  // namespace logconvert_testing
