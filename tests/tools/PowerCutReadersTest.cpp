// What a power cut leaves of a recording, made through the real writer over
// a file system that cuts the power, taken by the check and the conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "LogconvertFixture.h"
#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "support/FaultEnv.h"
#include "support/NotificationQueue.h"
#include "support/PacedRecording.h"
#include "support/ScratchDirectory.h"

namespace logconvert_testing {
namespace {

using namespace testing_support::paced_recording;
using testing_support::CutTail;
using testing_support::FaultEnv;

constexpr std::uint32_t kBuffers = 6;

// The words of the whole lines (text) or whole words (Raw) before any zero
// tail: what a reader must find in `kept`.
std::uint64_t WholeWords(std::uint8_t format, const std::string& kept) {
  if (format == format::lfRaw) {
    std::size_t words = kept.size() / 4;
    while (words > 0 && kept.compare(4 * (words - 1), 4, std::string(4, '\0')) == 0) --words;
    return words;
  }
  const auto data = kept.substr(0, kept.find_last_not_of('\0') + 1);
  const std::string_view header = format::HeaderLine(format);
  const auto end = data.rfind("\r\n");
  if (end == std::string::npos || end + 2 <= header.size()) return 0;
  std::uint64_t lines = 0;
  for (auto at = data.find("\r\n", header.size()); at != std::string::npos && at <= end; at = data.find("\r\n", at + 2)) {
    ++lines;
  }
  return format == format::lfAllChannels ? lines * 8 : lines;
}

TEST_F(logconvert, TheCheckAndTheConversionTakeWhatAPowerCutLeaves) {
  for (const std::uint8_t format : {format::lfRaw, format::lfSingleSample, format::lfAllChannels,
                                    format::lfClearAll}) {
    const WholeRun run = ExpectedRun(format, kBuffers);
    for (const CutTail tail : {CutTail::Drop, CutTail::KeepSome, CutTail::ZeroFill}) {
      for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("format " + std::to_string(format) + ", tail " + std::to_string(static_cast<int>(tail)) +
                     ", seed " + std::to_string(seed));
        testing_support::ScratchDirectory scratch;
        testing_support::NotificationQueue window;
        FaultEnv fileSystem;
        // Part-way through the fourth buffer's block.
        fileSystem.CutPowerAtByte(run.BlockEnds[2] + (run.BlockEnds[3] - run.BlockEnds[2]) * seed / 4 + 1);
        std::string failure;
        ASSERT_TRUE(RecordPaced(fileSystem, format, kBuffers, window.Handle(), failure)) << failure;
        const auto record = fileSystem.Files().at(0);
        fileSystem.ApplyCut(tail, seed);
        const std::string kept = testing_support::ScratchDirectory::OnlyFileContents();
        ASSERT_EQ(record.Synced, run.BlockEnds[2]);

        const Outcome check = Run({"--check", "--json", record.Path});
        const bool cleanEnd = kept.size() == record.Synced;
        EXPECT_EQ(check.ExitCode, cleanEnd ? 0 : 3) << check.Err;
        const JsonValue report = JsonReader::Read(check.Out);
        EXPECT_EQ(report["words"].Number(), static_cast<double>(WholeWords(format, kept)));
        if (format != format::lfRaw) continue;

        // The conversion: every whole word before a zero tail; the tail and
        // a cut word left out and said. Zeros before part of a word that is
        // not zeros are data.
        const std::size_t whole = kept.size() / 4 * 4;
        const bool cutIsZeros = kept.find_first_not_of('\0', whole) == std::string::npos;
        const auto words = static_cast<std::size_t>(cutIsZeros ? WholeWords(format, kept) : whole / 4);
        logging::FormatState state;
        std::string expected(format::HeaderLine(format::lfSingleSample));
        const auto block = logging::FormatBuffer(
            state, format::lfSingleSample,
            std::span(reinterpret_cast<const std::uint8_t*>(kept.data()), 4 * words));
        expected.append(reinterpret_cast<const char*>(block.data()), block.size());
        const Outcome converted = Run({"-f", "single", "-o", "-", record.Path});
        EXPECT_EQ(converted.ExitCode, 4 * words == kept.size() ? 0 : 3) << converted.Err;
        EXPECT_TRUE(SameBytes(converted.Out, expected));
      }
    }
  }
}

}  // namespace
}  // namespace logconvert_testing
