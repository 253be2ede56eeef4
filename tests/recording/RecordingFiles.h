#pragma once

// Log files for the viewer's tests, written by the logger's own formatter so
// that every form is byte for byte what a run leaves.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "format/SampleWord.h"
#include "format/FormFromNameAndHeader.h"
#include "format/Sample.h"
#include "recording/IndexWorker.h"
#include "recording/Recording.h"

namespace recording_test {

// Ordinary 8-channel scans (so All Channels keeps the words' order), gains
// and counts spread over the whole range, every `invalidEvery`th word invalid.
inline std::vector<std::uint32_t> ScanWords(std::size_t count, std::size_t invalidEvery = 37,
                                            std::uint32_t seed = 1) {
  std::vector<std::uint32_t> words;
  std::uint32_t noise = seed;
  for (std::size_t i = 0; i < count; ++i) {
    noise = noise * 1664525u + 1013904223u;
    if (invalidEvery != 0 && i % invalidEvery == invalidEvery - 1) {
      words.push_back(0x80000000u | (noise >> 1));
      continue;
    }
    const auto channel = static_cast<std::uint32_t>(i % 8);
    const std::uint32_t gain = (noise >> 8) & 0xFu;
    std::uint32_t counts = noise >> 16;
    if (i % 101 == 3) counts = 0x8000u;  // the extremes come up too
    if (i % 103 == 5) counts = 0x7FFFu;
    words.push_back(channel << 20 | gain << 16 | counts);
  }
  return words;
}

// The words of a Raw file large enough that the index worker first samples
// blocks spread over it, with a part block at its end.
inline std::vector<std::uint32_t> SampledRawWords() {
  const std::size_t blocks = 4 * recording::IndexWorker::kSampledBlocks + 300;
  return ScanWords(blocks * recording::Recording::kRawBlockWords + 77);
}

inline std::vector<format::Sample> DecodedAll(const std::vector<std::uint32_t>& words) {
  std::vector<format::Sample> samples;
  for (std::uint32_t word : words) samples.push_back(format::SampleOfWord(word));
  return samples;
}

// The samples a log of these words shows. All Channels keeps the words of
// a row but not their order within it: a row's values come in channel
// order. Rows end at an invalid word, a repeated channel and a buffer's end.
inline std::vector<format::Sample> ExpectedSamples(std::uint8_t form, const std::vector<std::uint32_t>& words,
                                                   std::size_t bufferWords = 64) {
  if (form != format::lfAllChannels) return DecodedAll(words);
  std::vector<format::Sample> samples;
  std::vector<format::Sample> row;
  const auto flush = [&] {
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.Channel < b.Channel; });
    samples.insert(samples.end(), row.begin(), row.end());
    row.clear();
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const format::Sample sample = format::SampleOfWord(words[i]);
    const bool repeats = std::any_of(row.begin(), row.end(), [&](const auto& s) { return s.Channel == sample.Channel; });
    if (sample.Invalid || repeats) flush();
    if (sample.Invalid) {
      samples.push_back(sample);
    } else {
      row.push_back(sample);
    }
    if (i % bufferWords == bufferWords - 1) flush();
  }
  flush();
  return samples;
}

// The bytes a run with these words leaves: the header, then each buffer of
// `bufferWords` words as the writer appends it.
inline std::string LogBytes(std::uint8_t form, const std::vector<std::uint32_t>& words,
                            std::size_t bufferWords = 64) {
  const std::uint8_t code = form;
  std::string bytes(format::HeaderLine(code));
  logging::FormatState state;
  for (std::size_t at = 0; at < words.size(); at += bufferWords) {
    std::vector<std::uint8_t> buffer;
    for (std::size_t i = at; i < std::min(words.size(), at + bufferWords); ++i) {
      for (int shift = 0; shift < 32; shift += 8) buffer.push_back(static_cast<std::uint8_t>(words[i] >> shift));
    }
    const auto block = logging::FormatBuffer(state, code, buffer);
    bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
  }
  return bytes;
}

// A file name as the logger gives it: 1000 words per second, range 1.
inline std::string LogName(std::uint8_t form) {
  return "20240102_030405 1000 Hz @ 1" + std::string(format::ExtensionText(form));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes,
                      std::ios::openmode mode = std::ios::trunc) {
  std::ofstream out(path, std::ios::binary | std::ios::out | mode);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `count` bytes of a Raw file at `offset` written over in place, as
// dd conv=notrunc writes, with one word again and again (channel 0 at 256
// counts); the rest and the size stay as they were.
inline void WriteOverInPlace(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count / 4; ++i) bytes += std::string("\x00\x01\x00\x00", 4);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline constexpr std::uint8_t kAllForms[] = {
    format::lfRaw, format::lfSingleSample, format::lfAllChannels,
    format::lfClearAll};

// Test names that say the form: Forms/EachForm.Case/AllChannels.
inline std::string FormTestName(const ::testing::TestParamInfo<std::uint8_t>& info) {
  std::string name(format::FormName(info.param));
  std::erase(name, ' ');
  return name;
}

}  // namespace recording_test
