#include "logging/OpenLogFile.h"

#include <memory>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "format/LogFormat.h"
#include "platform/FileError.h"
#include "support/ScratchDirectory.h"

namespace logging {
namespace {

namespace fs = std::filesystem;

const format::LocalTime kTime{2024, 1, 2, 3, 4, 5};

TEST(LogFileName, TimeSuffixAndExtension) {
  const struct { format::LocalTime time; std::uint8_t format; unsigned copy; const char* name; } cases[] = {
      {kTime, format::lfRaw, 1, "20240102_030405 100000 Hz @ 1D Raw.bin"},
      {kTime, format::lfSingleSample, 1, "20240102_030405 100000 Hz @ 1D Single.csv"},
      {kTime, format::lfAllChannels, 1, "20240102_030405 100000 Hz @ 1D All.csv"},
      {kTime, format::lfClearAll, 1, "20240102_030405 100000 Hz @ 1D Clear All.txt"},
      {kTime, 5, 1, "20240102_030405 100000 Hz @ 1D"},
      {kTime, 255, 1, "20240102_030405 100000 Hz @ 1D"},
      {{2031, 12, 31, 23, 59, 59}, format::lfRaw, 1, "20311231_235959 100000 Hz @ 1D Raw.bin"},
      // Past the year 9999 the year takes the digits it needs.
      {{10000, 1, 1, 0, 0, 0}, format::lfRaw, 1, "100000101_000000 100000 Hz @ 1D Raw.bin"},
      {kTime, format::lfAllChannels, 2, "20240102_030405 100000 Hz @ 1D (2) All.csv"},
      {kTime, format::lfRaw, 13, "20240102_030405 100000 Hz @ 1D (13) Raw.bin"},
      {kTime, 7, 3, "20240102_030405 100000 Hz @ 1D (3)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogFileName(c.time, "100000 Hz @ 1D", c.format, c.copy), c.name);
  }
}

TEST(LogFormat, HeaderLines) {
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
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(OpenLogFileTest, CreatesTheFileWithItsHeaderAndNoneCreatesNothing) {
  for (const std::uint8_t format : {format::lfRaw, format::lfSingleSample, format::lfAllChannels, format::lfClearAll, std::uint8_t{5}}) {
    std::unique_ptr<platform::WritableFile> logFil;
    OpenLogFile(logFil, "100 Hz @ 0", format, kTime, platform::DefaultEnv());
    ASSERT_TRUE(logFil);
    const std::string name = LogFileName(kTime, "100 Hz @ 0", format);
    EXPECT_EQ(logFil->Path(), (dir_ / name).string());
    logFil->Close();
    EXPECT_EQ(Contents(name), format::HeaderLine(format)) << name;
  }
  EXPECT_EQ(FileCount(), 5u);

  std::unique_ptr<platform::WritableFile> none;
  OpenLogFile(none, "100 Hz @ 0", format::lfNone, kTime, platform::DefaultEnv());
  EXPECT_FALSE(none);
  EXPECT_EQ(FileCount(), 5u);
}

TEST_F(OpenLogFileTest, SameSecondSameSettingsNeverReplacesAnEarlierFile) {
  std::unique_ptr<platform::WritableFile> first;
  OpenLogFile(first, "1 Hz @ 1", format::lfAllChannels, kTime, platform::DefaultEnv());
  const std::uint8_t row[] = {'0', ',', '1', '\r', '\n'};
  first->Append(row);
  first->Close();

  std::unique_ptr<platform::WritableFile> second;
  std::unique_ptr<platform::WritableFile> third;
  OpenLogFile(second, "1 Hz @ 1", format::lfAllChannels, kTime, platform::DefaultEnv());
  OpenLogFile(third, "1 Hz @ 1", format::lfAllChannels, kTime, platform::DefaultEnv());
  EXPECT_EQ(second->Path(), (dir_ / "20240102_030405 1 Hz @ 1 (2) All.csv").string());
  EXPECT_EQ(third->Path(), (dir_ / "20240102_030405 1 Hz @ 1 (3) All.csv").string());
  EXPECT_EQ(Contents("20240102_030405 1 Hz @ 1 All.csv"), std::string(format::HeaderLine(format::lfAllChannels)) + "0,1\r\n");
}

}  // namespace
}  // namespace logging
