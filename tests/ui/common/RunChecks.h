#pragma once

// What the window tests of both faces check a whole run by: the run log's
// halt lines and the log file a run leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/LogFormat.h"
#include "format/SampleWord.h"
#include "sim/SimControl.h"

namespace window_tests {

inline const std::string kHaltLine1 = "Logging too backed up, risk of memory overflow. Halting.";
inline const std::string kHaltLine2 =
    "May need to use a smaller log format(raw is smallest), or log to a faster drive.";
inline const std::string kWriteFailedLine = "Log file could not be written. Halting.";

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// "YYYYMMDD_HHMMSS ".
inline bool IsTimeStamp(const std::string& text) {
  if (text.size() != 16) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = i == 8 ? c == '_' : i == 15 ? c == ' ' : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// The log files in `folder`: every file but the runs' records beside them.
inline std::vector<std::filesystem::path> LogFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.path().filename().string().ends_with(".run.jsonl")) files.push_back(entry.path());
  }
  return files;
}

// The one log file of the run in `folder`, named after its settings.
inline std::filesystem::path OnlyLogFile(const std::filesystem::path& folder, const std::string& suffix,
                                         std::uint8_t format) {
  const std::vector<std::filesystem::path> files = LogFiles(folder);
  EXPECT_EQ(files.size(), 1u);
  if (files.size() != 1) return {};
  const std::string name = files.front().filename().string();
  // "YYYYMMDD_HHMMSS " and then the settings.
  EXPECT_GT(name.size(), 16u);
  if (name.size() <= 16) return {};
  EXPECT_TRUE(IsTimeStamp(name.substr(0, 16))) << name;
  EXPECT_EQ(name.substr(16), suffix + std::string(format::ExtensionText(format)));
  return files.front();
}

// A Raw file holds every word the board delivered, in scan order.
inline void ExpectCompleteRawFile(const std::filesystem::path& file, unsigned channels) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.size(), sim::WordsDelivered() * 4);
  ASSERT_GT(bytes.size(), 0u);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + i, 4);
    ASSERT_FALSE(format::SampleWord::IsInvalid(word)) << "word " << i / 4;
    ASSERT_EQ(format::SampleWord::Channel(word), (i / 4) % channels) << "word " << i / 4;
  }
}

// The number of lines (CR LF) of a text log, after checking it ends with
// one. Read a piece at a time: a halted run's log can outgrow a 32-bit
// program's memory (an unpaced Clear All run halts past a gigabyte). The
// line ends are found by memchr, not by a loop over every byte: the tests'
// own code is built unoptimized, and under Wine such a loop took seconds.
inline std::size_t WholeLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> piece(1 << 20);
  std::size_t lines = 0;
  // The file's last two bytes so far, the second the last.
  char tail[2] = {'\0', '\0'};
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    const char* const begin = piece.data();
    const char* const end = begin + got;
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
      if ((at > begin ? at[-1] : tail[1]) == '\r') ++lines;
    }
    if (got >= 2) {
      tail[0] = piece[got - 2];
      tail[1] = piece[got - 1];
    } else if (got == 1) {
      tail[0] = tail[1];
      tail[1] = piece[0];
    }
  }
  EXPECT_TRUE(tail[0] == '\r' && tail[1] == '\n') << file;
  return lines;
}

}  // namespace window_tests
