// Files cut short or garbled: never a crash, whole samples only, and a
// message that says where reading stopped.

#include <gtest/gtest.h>


#include <algorithm>
#include <random>
#include <string>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/ReadSamples.h"
#include "support/ScratchDirectory.h"
#include "recording/Recording.h"
#include "recording/RecordingError.h"

namespace {

using recording::Recording;
using namespace recording_test;

class DamagedForm : public ::testing::TestWithParam<std::uint8_t> {
 protected:
  testing_support::ScratchDirectory scratch_;
  std::string path_ = (scratch_.Path() / LogName(GetParam())).string();
};

// Any prefix of a log is what a reader sees of a run still going, or of a
// run cut off: it opens, shows exactly the whole samples in it, and keeps
// the rest as pending bytes.
TEST_P(DamagedForm, EveryPrefixShowsItsWholeSamplesOnly) {
  const auto words = ScanWords(24, 7);
  const std::string full = LogBytes(GetParam(), words, 16);
  const auto expected = ExpectedSamples(GetParam(), words, 16);
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    WriteFile(LogName(GetParam()), full.substr(0, cut));
    const Recording recording(platform::DefaultEnv(), path_);
    const auto samples = ReadAll(recording);
    ASSERT_EQ(recording.Damage(), "") << "cut at " << cut;
    ASSERT_LE(samples.size(), expected.size());
    ASSERT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin())) << "cut at " << cut;
    // What is pending is less than one word or one line.
    const auto pendingBytes = static_cast<std::size_t>(recording.PendingBytes());
    const std::string pending = full.substr(cut - pendingBytes, pendingBytes);
    if (GetParam() == format::lfRaw) {
      EXPECT_LT(pending.size(), 4u) << "cut at " << cut;
      EXPECT_EQ(samples.size(), cut / 4);
    } else {
      EXPECT_EQ(pending.find('\n'), std::string::npos) << "cut at " << cut;
    }
  }
}

// Random bytes overwritten anywhere: the file is refused or shows what it
// can, and every sample it shows decodes.
TEST_P(DamagedForm, GarbledBytesNeverCrash) {
  const auto words = ScanWords(600, 11);
  const std::string full = LogBytes(GetParam(), words, 64);
  std::mt19937 random(GetParam() == format::lfRaw ? 1u : 2u);
  for (int trial = 0; trial < 200; ++trial) {
    std::string garbled = full;
    const int changes = 1 + trial % 4;
    for (int i = 0; i < changes; ++i) {
      garbled[random() % garbled.size()] = static_cast<char>(random() % 256);
    }
    if (trial % 5 == 0) garbled.resize(random() % garbled.size());
    WriteFile(LogName(GetParam()), garbled);
    try {
      const Recording recording(platform::DefaultEnv(), path_);
      const auto samples = ReadAll(recording);
      ASSERT_EQ(samples.size(), recording.WordCount());
      for (const auto& sample : samples) ASSERT_LT(sample.Channel, format::kChannels);
      if (recording.WordCount() > 0) (void)recording.At(recording.WordCount() - 1);
    } catch (const recording::RecordingError&) {
      // Refused as a whole, with a message: as good as reading it.
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedForm, ::testing::ValuesIn(kAllForms), FormTestName);

// A damaged line stops the reading there; the lines before it stay.
TEST(DamagedLine, StopsReadingWithTheLineAndTheReason) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(8, 0);
  const struct {
    std::uint8_t Form;
    std::string From;  // text of the third data line (file line 4) ...
    std::string To;    // ... replaced by this
    std::string Reason;
  } cases[] = {
      {format::lfSingleSample, ",2,", ",3,", "the channel field does not match the raw word"},
      {format::lfSingleSample, "\r\n0,\"003", "\n0,\"003", "does not end in CR LF"},
      {format::lfClearAll, "\r\n2\t", "\r\n3\t", "the line number does not follow"},
      {format::lfClearAll, "\r\n2\t \x97\x97\x97\x97 ????", "\r\n2\t \x97\x97\x97\x97 !!!!",
       "neither a value, ???? nor filler"},
      {format::lfSingleSample, ",\"00\",", ",\"0\",", "top byte"},
  };
  for (const auto& c : cases) {
    std::string bytes = LogBytes(c.Form, words);
    // Damage the first match after the header and the first two lines.
    std::size_t at = bytes.find("\r\n");
    for (int line = 0; line < 2; ++line) at = bytes.find("\r\n", at + 2);
    at = bytes.find(c.From, at);
    ASSERT_NE(at, std::string::npos) << c.From;
    bytes.replace(at, c.From.size(), c.To);
    WriteFile(LogName(c.Form), bytes);
    const Recording recording(platform::DefaultEnv(), (scratch.Path() / LogName(c.Form)).string());
    EXPECT_NE(recording.Damage().find("Line 4 is not"), std::string::npos) << recording.Damage();
    EXPECT_NE(recording.Damage().find(c.Reason), std::string::npos) << recording.Damage();
    EXPECT_EQ(recording.WordCount(), 2u) << c.From;
  }
}

}  // namespace
