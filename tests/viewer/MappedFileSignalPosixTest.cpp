// The guard against a file cut short beneath the mapping is a SIGBUS
// handler on this system: it must leave every other SIGBUS alone.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "RecordingFiles.h"
#include "platform/MappedFile.h"
#include "support/Sanitizers.h"
#include "support/ScratchDirectory.h"

namespace {

using platform::MappedFile;
using testing_support::kAddressSanitizer;
using testing_support::kThreadSanitizer;
using viewer_test::WriteFile;

// The guard is installed for good by the first read; a SIGBUS that is not
// a read's own still goes where it went before: to the default action,
// which ends the program, or to the handler that was there first (the
// address sanitizer's, which reports it and exits).
TEST(MappedFileDeathTest, ASignalNotFromARead) {
  if (kThreadSanitizer) GTEST_SKIP() << testing_support::kNoGuardedReadsUnderThreadSanitizer;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::ScratchDirectory scratch;
  WriteFile("file", std::string(100, 'x'));
  const auto raiseAfterARead = [] {
    MappedFile file("file");
    file.Remap(100);
    std::vector<std::uint8_t> into(100);
    if (file.Read(0, into) == 100) std::raise(SIGBUS);
    std::exit(0);
  };
  if (kAddressSanitizer) {
    // The sanitizer exits, or aborts where ASAN_OPTIONS asks it to.
    const auto reported = [](int status) {
      return ::testing::ExitedWithCode(1)(status) || ::testing::KilledBySignal(SIGABRT)(status);
    };
    EXPECT_EXIT(raiseAfterARead(), reported, "AddressSanitizer: BUS");
  } else {
    EXPECT_EXIT(raiseAfterARead(), ::testing::KilledBySignal(SIGBUS), "");
  }
}

}  // namespace
