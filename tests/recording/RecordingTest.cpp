// Opening each form, the rate from the name, and files that are not
// recordings or not the recording their name claims.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/ReadSamples.h"
#include "support/ScratchDirectory.h"
#include "format/FormOfFile.h"
#include "recording/Recording.h"
#include "recording/RecordingError.h"

namespace {

using recording::Recording;
using namespace recording_test;

std::string Q(const std::filesystem::path& path) { return path.string(); }

class EachForm : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(EachForm, ReadsEveryWordAsTheLoggerWroteIt) {
  testing_support::ScratchDirectory scratch;
  // Several blocks' worth, buffers that cut scans, invalid words throughout.
  const auto words = ScanWords(3000);
  WriteFile(LogName(GetParam()), LogBytes(GetParam(), words, 100));
  const Recording recording(platform::DefaultEnv(), Q(scratch.Path() / LogName(GetParam())));
  EXPECT_EQ(recording.Form(), GetParam());
  EXPECT_EQ(recording.Damage(), "");
  EXPECT_EQ(recording.Resaved(), "");
  EXPECT_EQ(recording.PendingBytes(), 0u);
  ASSERT_EQ(recording.WordCount(), words.size());
  const auto expected = ExpectedSamples(GetParam(), words, 100);
  EXPECT_EQ(ReadAll(recording), expected);
  for (std::uint64_t word : {0u, 1u, 255u, 256u, 1023u, 1024u, 2999u}) {
    EXPECT_EQ(recording.At(word), expected[static_cast<std::size_t>(word)]) << "sample " << word;
  }
  ASSERT_TRUE(recording.Rate().has_value());
  EXPECT_EQ(*recording.Rate(), 1000.0);
}

TEST_P(EachForm, AnEmptyRunHasNoSamples) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(GetParam()), LogBytes(GetParam(), {}));
  const Recording recording(platform::DefaultEnv(), Q(scratch.Path() / LogName(GetParam())));
  EXPECT_EQ(recording.WordCount(), 0u);
  EXPECT_EQ(recording.Damage(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, EachForm, ::testing::ValuesIn(kAllForms), FormTestName);

// Files that are refused at once, with the words that say why.
TEST(Recording, RefusesFilesThatAreNotTheRecordingTheirNameClaims) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(40);
  const struct {
    std::string Name;
    std::string Contents;
    std::string Message;
  } cases[] = {
      {"20240102_030405 1000 Hz @ 1 Raw.bin", LogBytes(format::lfSingleSample, words),
       "named as a Raw log (its name ends in \" Raw.bin\") but holds the header of a Single Sample log"},
      {"20240102_030405 1000 Hz @ 1 Single.csv", LogBytes(format::lfAllChannels, words),
       "named as a Single Sample log (its name ends in \" Single.csv\") but holds the header of an All Channels log"},
      {"20240102_030405 1000 Hz @ 1 Clear All.txt", LogBytes(format::lfRaw, words),
       "named as a Clear All log but does not begin with that log's header line"},
      {"20240102_030405 1000 Hz @ 1 All.csv", "\"Row#\",\"Ch0\"\r\n0,1\r\n",
       "named as an All Channels log but does not begin with that log's header line"},
  };
  for (const auto& c : cases) {
    WriteFile(c.Name, c.Contents);
    try {
      Recording recording(platform::DefaultEnv(), Q(scratch.Path() / c.Name));
      ADD_FAILURE() << c.Name << " was opened";
    } catch (const recording::RecordingError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(Recording(platform::DefaultEnv(), Q(scratch.Path() / "missing Raw.bin")), recording::RecordingError);
  std::filesystem::create_directory(scratch.Path() / "folder Raw.bin");
  EXPECT_THROW(Recording(platform::DefaultEnv(), Q(scratch.Path() / "folder Raw.bin")), recording::RecordingError);
}

// A name without any of the four endings leaves the form to the header
// line, and a file without one is read as Raw: the rule logconvert --check
// goes by, so a log saved under another name still shows.
TEST(Recording, TakesTheFormFromTheHeaderWhenTheNameHasNoEnding) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(40);
  for (std::uint8_t form : kAllForms) {
    for (const std::string name : {"run1.csv", "run1_Raw.bin", "no ending at all"}) {
      WriteFile(name, LogBytes(form, words));
      const Recording recording(platform::DefaultEnv(), Q(scratch.Path() / name));
      EXPECT_EQ(recording.Form(), form) << name;
      EXPECT_FALSE(recording.FormFromName()) << name;
      EXPECT_EQ(recording.Damage(), "") << name;
      EXPECT_EQ(ReadAll(recording), DecodedAll(words)) << name;
    }
  }
  EXPECT_EQ(format::QuotedEndings(),
            "\" Raw.bin\", \" Single.csv\", \" All.csv\", \" Clear All.txt\"");
}

// A text log that another program re-saved (LF alone for CR LF, the
// quotes gone) still shows every sample, under its own name or another.
TEST(Recording, ReadsATextLogReSavedByAnotherProgram) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(3000);
  for (std::uint8_t form : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    std::string resaved = LogBytes(form, words, 100);
    std::erase(resaved, '\r');
    std::erase(resaved, '"');
    const auto expected = ExpectedSamples(form, words, 100);
    for (const std::string& name : {LogName(form), std::string("resaved.csv")}) {
      WriteFile(name, resaved);
      Recording recording(platform::DefaultEnv(), Q(scratch.Path() / name), Recording::Indexing::InBackground);
      recording.WaitUntilIndexed();
      EXPECT_EQ(recording.Form(), form) << name;
      EXPECT_EQ(recording.Damage(), "") << name;
      EXPECT_EQ(ReadAll(recording), expected) << name;
      EXPECT_EQ(recording.At(2999), expected[2999]) << name;
      EXPECT_EQ(recording.Resaved(), form == format::lfClearAll
                                         ? "Re-saved by another program (LF line ends); read as the logger wrote it."
                                         : "Re-saved by another program (LF line ends, quotes missing); read as the "
                                           "logger wrote it.")
          << name;
    }
  }
}

// A name that is not UTF-8 is the system's as much as any other.
TEST(Recording, OpensANameThatIsNotUtf8) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(40);
  const std::string latin1 = "Messung \xE4 Raw.bin";  // not UTF-8
  WriteFile(latin1, LogBytes(format::lfRaw, words));
  const Recording recording(platform::DefaultEnv(), Q(scratch.Path() / latin1));
  EXPECT_EQ(ReadAll(recording), DecodedAll(words));
}

}  // namespace
