#pragma once

// What every logconvert test file shares: board data and the live log it
// must become, a scratch folder per test, and the built program run there
// as its users run it, judged by exit status, standard output and error,
// and the files it leaves behind. Portable: a named namespace, since the
// fixture class must be one type across the test files of the suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "support/ProgramRun.h"

namespace logconvert_testing {

namespace fs = std::filesystem;
using format::lfAllChannels;
using format::lfClearAll;
using format::lfSingleSample;
using Outcome = testing_support::ProgramOutcome;

inline constexpr std::size_t kDefaultBufferSize = 30720;

// Only a guard against a hang; logconvert ends long before.
inline constexpr auto kHangGuard = std::chrono::minutes(2);

// Words as the board sends them: channels 0-7 in turn with random gain and
// counts, broken by invalid words and channel slips now and then.
inline std::vector<std::uint8_t> BoardData(std::size_t words, std::uint32_t seed) {
  std::mt19937 engine(seed);
  const auto rng = [&] { return static_cast<std::uint32_t>(engine()); };
  std::vector<std::uint8_t> bytes;
  std::uint32_t channel = 0;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint32_t word;
    const std::uint32_t roll = rng() % 20;
    if (roll == 0) {
      word = 0x80000000u | (rng() & 0x7FFFFFFFu);
    } else {
      if (roll == 1) channel += 1 + rng() % 6;  // a slip
      word = (rng() & 0x0F800000u) | ((channel & 7u) << 20) | (rng() & 0x000FFFFFu);
      ++channel;
    }
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

// What the logger writes live for `data` arriving in buffers of `bufferSize`.
inline std::string LiveLog(std::uint8_t format, std::span<const std::uint8_t> data, std::size_t bufferSize) {
  std::string log(format::HeaderLine(format));
  logging::FormatState state;
  for (std::size_t at = 0; at < data.size(); at += bufferSize) {
    const auto block =
        logging::FormatBuffer(state, format, data.subspan(at, std::min(bufferSize, data.size() - at)));
    log.append(block.begin(), block.end());
  }
  return log;
}

// A name as the program takes it: UTF-8 on every system (Windows' paths
// are UTF-16, so a narrow fs::path would go through the ANSI code page).
inline fs::path Utf8Path(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }
inline std::string Utf8Name(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

class LogconvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; dir_.empty(); ++attempt) {
      ASSERT_LT(attempt, 100) << "no scratch folder could be made";
      const fs::path candidate = fs::path(::testing::TempDir()) / ("logconvert-test-" + std::to_string(names()));
      // Made only if it did not exist: the folder is this test's alone.
      if (fs::create_directory(candidate)) dir_ = candidate;
    }
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  fs::path PathOf(const std::string& name) const { return dir_ / Utf8Path(name); }

  void WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) const {
    std::ofstream(PathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the directory (or a subdirectory), hidden ones included.
  std::set<std::string> Entries(const std::string& sub = "") const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / Utf8Path(sub))) names.insert(Utf8Name(e.path().filename()));
    return names;
  }

  // logconvert run in the scratch folder with `args`, standard input empty.
  Outcome Run(const std::vector<std::string>& args) const {
    std::vector<std::string> command{LOGCONVERT_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return testing_support::RunProgram(command, Utf8Name(dir_), kHangGuard);
  }

  fs::path dir_;
};

// Equal bytes; otherwise where they part, without printing whole logs.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
  const auto around = [&](const std::string& s) {
    return ::testing::PrintToString(s.substr(at < 40 ? 0 : at - 40, 80));
  };
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at byte " << at
                                       << "\n  got:      " << around(actual) << "\n  expected: " << around(expected);
}

// The suite is named after the program, so `ctest -R logconvert` selects it.
using logconvert = LogconvertTest;

template <typename Result>
void ExpectOneLineError(const Result& r) {
  EXPECT_EQ(r.Err.rfind("logconvert: ", 0), 0u) << r.Err;
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_TRUE(r.Err.ends_with('\n')) << r.Err;
}

inline std::vector<std::string> Args(std::initializer_list<std::string> head, const std::vector<std::string>& tail) {
  std::vector<std::string> all(head);
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

// Hidden names: what a temporary output left behind would look like.
inline std::set<std::string> HiddenIn(const std::set<std::string>& names) {
  std::set<std::string> hidden;
  for (const auto& n : names) {
    if (n.starts_with('.')) hidden.insert(n);
  }
  return hidden;
}

}  // namespace logconvert_testing
