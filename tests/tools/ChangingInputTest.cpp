// logconvert's work run in the test's own process over a file system that
// changes the input beneath it while it is read: cut short, grown, written
// over in place, or another file put under its name. The conversion and
// the check both say so, naming the file and what changed, and no output
// is left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>

#include "CheckResult.h"
#include "LogconvertFixture.h"
#include "LogconvertOptions.h"
#include "LogconvertMain.h"
#include "ToolError.h"
#include "platform/Env.h"
#include "support/ChangingEnv.h"
#include "support/FaultEnv.h"
#include "support/TestPlatform.h"

namespace logconvert_testing {
namespace {

using testing_support::ChangingEnv;
using testing_support::RewriteInPlace;

// `input` checked, or converted into out.csv beside it, over `disk`.
void CheckOrConvert(bool check, const std::string& input, const fs::path& output, platform::Env& disk) {
  if (check) {
    (void)::logconvert::CheckRecording(input, disk);
    return;
  }
  ::logconvert::Options options;
  options.Input = input;
  options.Output = Utf8Name(output);
  options.Format = lfAllChannels;
  (void)::logconvert::Run(options, disk);
}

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
        CheckOrConvert(check, input, PathOf("out.csv"), disk);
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

TEST_F(logconvert, AFileWrittenOverInPlaceWhileItIsReadIsToldAndLeavesNoOutput) {
  // Another recording of the same size written over a stretch of the input
  // (dd conv=notrunc): identity and size stay, and the bytes read may be
  // some of each; only the file's times tell.
  const auto data = BoardData(300000, 9);
  const auto other = BoardData(300000, 10);
  const std::string input = Utf8Name(PathOf("in Raw.bin"));
  constexpr std::size_t kStretch = 16384;
  const std::size_t middle = data.size() / 2 / 4 * 4;
  const struct {
    const char* what;
    std::size_t offset;
    unsigned afterRead;  // by then the conversion and the check have read past the file's first stretch
    bool modifiedTimeSetBack;
    const char* says;
  } cases[] = {
      {"at the start, already read", 0, 2, false,
       "it was written over in place (its modification time moved, its size did not)"},
      {"in the middle", middle, 1, false,
       "it was written over in place (its modification time moved, its size did not)"},
      {"at the end", data.size() - kStretch, 1, false,
       "it was written over in place (its modification time moved, its size did not)"},
      {"in the middle, its modification time set back", middle, 1, true,
       "it was changed in place (its change time moved, its size did not)"},
  };
  WriteFile("in Raw.bin", data);
  const std::set<std::string> before = Entries();
  for (const auto& c : cases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (check ? ", --check" : ", -f all"));
      const auto stretch = std::span(other).subspan(c.offset, kStretch);
      ChangingEnv disk(RewriteInPlace{c.offset, {stretch.begin(), stretch.end()}, c.modifiedTimeSetBack},
                       c.afterRead);
      try {
        CheckOrConvert(check, input, PathOf("out.csv"), disk);
        ADD_FAILURE() << "the rewrite was not told";
      } catch (const ::logconvert::RunError& e) {
        EXPECT_EQ(e.what(), "\"" + input + "\" changed while it was read: " + c.says);
      }
      EXPECT_TRUE(disk.Changed());
      EXPECT_EQ(Entries(), before);
      std::error_code ignored;
      fs::remove(PathOf("out.csv"), ignored);  // left only by a failure above
    }
  }
}

}  // namespace
}  // namespace logconvert_testing
