/*
 * Opens log files in a scratch current directory and compares their paths and bytes with what the
 * format functions give for the same time, settings and format code. The header texts are checked
 * on their own first, so the file tests can take HeaderLine as the expected content. The file
 * tests share one fixed time, so equal settings collide on purpose and show how a taken name is
 * numbered.
 */
#include "logging/OpenLogFile.h"

#include <memory>

#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <filesystem>
#include <string>

#include "format/LogFileName.h"
#include "format/LogFormat.h"
#include "platform/FileError.h"
#include "support/ScratchDirectory.h"

namespace logging {
namespace {

namespace fs = std::filesystem;

const format::LocalTime kTime{2024, 1, 2, 3, 4, 5};

TEST(LogFormat, HeaderLines) {
  // The lengths count bytes, the closing CR LF included. Code 5 is none of the named formats and
  // has no header.
  const struct { std::uint8_t format; std::size_t length; const char* start; } cases[] = {
      {format::lfSingleSample, 53, "\"Ch OK\", \"Raw\",\"Channel\",\"Gain\",\"Top Byte\",\"Counts\"\r\n"},
      {format::lfAllChannels, 56, "\"Row#\",\"Ch0\",\"Ch1\",\"Ch2\",\"Ch3\",\"Ch4\",\"Ch5\",\"Ch6\",\"Ch7\"\r\n"},
      {format::lfClearAll, 50, "Sample#\t 0000 1111 2222 3333 4444 5555 6666 7777\r\n"},
      {format::lfNone, 0, ""}, {format::lfRaw, 0, ""}, {5, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format::HeaderLine(c.format), c.start);
    EXPECT_EQ(format::HeaderLine(c.format).size(), c.length);
  }
}

// Runs each test in a fresh, empty current directory.
class OpenLogFileTest : public ::testing::Test {
 protected:
  static std::string Contents(const std::string& name) { return testing_support::ScratchDirectory::Contents(name); }
  static std::size_t FileCount() { return testing_support::ScratchDirectory::Files().size(); }

  testing_support::ScratchDirectory scratch_;
  // Refers into scratch_, which therefore has to stay declared before it.
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(OpenLogFileTest, CreatesTheFileWithItsHeaderAndNoneCreatesNothing) {
  // Code 5 still gets a file, an empty one, as Raw does.
  for (const std::uint8_t format : {format::lfRaw, format::lfSingleSample, format::lfAllChannels, format::lfClearAll, std::uint8_t{5}}) {
    std::unique_ptr<platform::WritableFile> logFil;
    OpenLogFile(logFil, "100 Hz @ 0", format, kTime, platform::DefaultEnv());
    ASSERT_TRUE(logFil);
    const std::string name = format::ComposeLogFileName(kTime, "100 Hz @ 0", format);
    EXPECT_EQ(logFil->Path(), (dir_ / name).string());
    logFil->Close();
    EXPECT_EQ(Contents(name), format::HeaderLine(format)) << name;
  }
  EXPECT_EQ(FileCount(), 5u);

  // For lfNone the pointer stays null and the count stays at the five files made above.
  std::unique_ptr<platform::WritableFile> none;
  OpenLogFile(none, "100 Hz @ 0", format::lfNone, kTime, platform::DefaultEnv());
  EXPECT_FALSE(none);
  EXPECT_EQ(FileCount(), 5u);
}

TEST_F(OpenLogFileTest, SameSecondSameSettingsNeverReplacesAnEarlierFile) {
  std::unique_ptr<platform::WritableFile> first;
  OpenLogFile(first, "1 Hz @ 1", format::lfAllChannels, kTime, platform::DefaultEnv());
  // A row after the header makes a replaced or truncated first file show in the last check.
  const std::uint8_t row[] = {'0', ',', '1', '\r', '\n'};
  first->Append(row);
  first->Close();

  std::unique_ptr<platform::WritableFile> second;
  std::unique_ptr<platform::WritableFile> third;
  OpenLogFile(second, "1 Hz @ 1", format::lfAllChannels, kTime, platform::DefaultEnv());
  OpenLogFile(third, "1 Hz @ 1", format::lfAllChannels, kTime, platform::DefaultEnv());
  // The number goes in front of the format's name and starts at 2.
  EXPECT_EQ(second->Path(), (dir_ / "20240102_030405 1 Hz @ 1 (2) All.csv").string());
  EXPECT_EQ(third->Path(), (dir_ / "20240102_030405 1 Hz @ 1 (3) All.csv").string());
  EXPECT_EQ(Contents("20240102_030405 1 Hz @ 1 All.csv"), std::string(format::HeaderLine(format::lfAllChannels)) + "0,1\r\n");
}

TEST_F(OpenLogFileTest, ANameWhoseRecordIsLeftOverIsTakenToo) {
  // An older run's record whose log file was deleted or moved away.
  std::ofstream("20240102_030405 1 Hz @ 1 Raw.bin.run.jsonl", std::ios::binary) << "{}\n";
  std::unique_ptr<platform::WritableFile> logFil;
  OpenLogFile(logFil, "1 Hz @ 1", format::lfRaw, kTime, platform::DefaultEnv());
  ASSERT_TRUE(logFil);
  // No log file has the plain name here: the leftover record alone moves the new file on to (2).
  EXPECT_EQ(logFil->Path(), (dir_ / "20240102_030405 1 Hz @ 1 (2) Raw.bin").string());
}

}  // namespace
}  // namespace logging
