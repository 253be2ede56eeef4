// The EDF+ and WAV exports are the same bytes on every system: logconvert
// writes them by its own code, with no path, clock or locale of the machine
// in them. The crafted recordings' exports are pinned by their digests, the
// same constants on Linux and on Windows, 64- and 32-bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "CraftedRecordings.h"
#include "LogconvertFixture.h"

namespace logconvert_testing {
namespace {

// 64-bit FNV-1a.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211u;
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

TEST_F(LogconvertTest, EdfAndWavExportsAreTheSameBytesOnEverySystem) {
  // Each export's digest, by its file's name. A change to a form's bytes
  // changes these on purpose; a system that differs from them is a fault.
  const std::map<std::string, std::string> expected{
      {"20240102_030405 1000 Hz @ 0.edf", "bdc6d74470575f2b"},
      {"20240102_030405 1000 Hz @ 0.wav", "528b6e40218ac140"},
      {"20240102_030405 1001 Hz @ 1.edf", "1708e4d29b2f88b5"},
      {"20240102_030405 1001 Hz @ 1.wav", "3e2c1c00c9fcffaf"},
      {"20240102_030405 3000 Hz @ 2.edf", "952a1076985a2a61"},
      {"20240102_030405 3000 Hz @ 2.wav", "d3509ae760f6c196"},
      {"20240102_030405 3001.5 Hz @ 3D.edf", "6ac9c2b7536b5860"},
      {"20240102_030405 3001.5 Hz @ 3D.wav", "d66fd4d743f1487f"},
      {"20240102_030405 3003 Hz @ 6D.edf", "b7aabdcd29175ac0"},
      {"20240102_030405 3003 Hz @ 6D.wav", "81059c74aeb9da47"},
      {"20240102_030405 8000 Hz @ 4.edf", "9fca328b33f9252e"},
      {"20240102_030405 8000 Hz @ 4.wav", "7d9126cbf6d5de8a"},
      {"20240102_030405 8008 Hz @ 5.edf", "a24816713b760664"},
      {"20240102_030405 8008 Hz @ 5.wav", "1328513f5c11a5a5"},
  };
  std::map<std::string, std::string> digests;
  for (const auto& r : crafted::kRecordings) {
    for (const auto& [name, bytes] : crafted::FilesOf(r)) WriteFile(name, bytes);
    for (const char* form : {"edf", "wav"}) {
      const Outcome run = Run({"-f", form, crafted::BaseName(r) + " Raw.bin"});
      EXPECT_TRUE(run.ExitCode == 0 || run.ExitCode == 3) << run.Err;
      const std::string output = crafted::BaseName(r) + "." + form;
      digests[output] = Hex(Digest(ReadFile(output)));
    }
  }
  EXPECT_EQ(digests, expected);
}

}  // namespace
}  // namespace logconvert_testing
