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

// What Windows makes of a change to an input logconvert has open there
// (shared for reading and deleting only).
enum class OnWindows {
  Refused,
  // Allowed, but where the system lets a deletion wait until the last
  // handle is closed (Wine, Windows before its POSIX deletion), the name
  // still leads to the input, read whole as it was, until logconvert ends.
  DeletionMayWait,
};

TEST_F(logconvert, AnInputThatChangesWhileItIsReadIsToldAndLeavesNoOutput) {
  // More than the check's first read of a megabyte, and many buffers of a
  // conversion, so that reading goes on after the change.
  const auto data = BoardData(300000, 9);
  const auto other = BoardData(300000, 10);  // the same size: only its identity tells
  const std::string input = Utf8Name(PathOf("in Raw.bin"));
  const fs::path path = PathOf("in Raw.bin");
  const std::string size = std::to_string(data.size());
  const auto written = [](std::ofstream&& out) { return out.flush().good(); };
  const struct {
    const char* what;
    std::function<bool()> change;  // whether the system let it be made
    std::string says;              // after the name
    OnWindows windows;
  } cases[] = {
      {"cut short", [&] { std::error_code e; fs::resize_file(path, 30000, e); return !e; },
       "changed while it was read: it shrank from " + size + " to 30000 bytes", OnWindows::Refused},
      {"cut to nothing", [&] { std::error_code e; fs::resize_file(path, 0, e); return !e; },
       "changed while it was read: it shrank from " + size + " to 0 bytes", OnWindows::Refused},
      {"grown",
       [&] { return written(std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, 'x')); },
       "changed while it was read: it grew from " + size + " to " + std::to_string(data.size() + 4096) + " bytes",
       OnWindows::Refused},
      {"another file renamed over it",
       [&] {
         WriteFile("other", other);
         std::error_code e;
         fs::rename(PathOf("other"), path, e);
         return !e;
       },
       "changed while it was read: another file took its name", OnWindows::Refused},
      {"deleted and made anew",
       [&] {
         std::error_code e;
         fs::remove(path, e);
         WriteFile("in Raw.bin", other);  // fails while a deletion waits
         return !e;
       },
       "changed while it was read: another file took its name", OnWindows::DeletionMayWait},
      {"deleted", [&] { std::error_code e; fs::remove(path, e); return !e; },
       "changed while it was read: its name no longer leads to it (deleted or renamed)", OnWindows::DeletionMayWait},
  };
  for (const auto& c : cases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (check ? ", --check" : ", -f all"));
      WriteFile("in Raw.bin", data);
      const std::set<std::string> before = Entries();
      bool made = false;
      ChangingEnv disk([&] { made = c.change(); });
      const bool windows = testing_support::kOpenInputsRefuseWriters;
      const bool refused = windows && c.windows == OnWindows::Refused;
      bool told = false;
      try {
        CheckOrConvert(check, input, PathOf("out.csv"), disk);
      } catch (const ::logconvert::RunError& e) {
        told = true;
        EXPECT_EQ(e.what(), "\"" + input + "\" " + c.says);
      }
      EXPECT_TRUE(disk.Changed());
      EXPECT_EQ(made, !refused) << (refused ? "the system let the open input be changed" : "the change failed");
      if (refused || (!told && windows && c.windows == OnWindows::DeletionMayWait)) {
        // The input read as it was, converted whole; the file meant to
        // replace it left beside it.
        EXPECT_FALSE(told);
        if (!check) {
          EXPECT_TRUE(SameBytes(ReadFile("out.csv"), LiveLog(lfAllChannels, data, kDefaultBufferSize)));
        }
        std::error_code ignored;
        fs::remove(PathOf("out.csv"), ignored);
        fs::remove(PathOf("other"), ignored);
      } else {
        EXPECT_TRUE(told) << "the change was not told";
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
