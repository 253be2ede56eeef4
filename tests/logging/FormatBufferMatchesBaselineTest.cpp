// The fast formatter against the plain snprintf one, byte for byte, over
// runs of random buffers: any disagreement on any word pattern shows up here.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/ReferenceFormatter.h"
#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Source {
  Scans,   // what a board sends: 8-channel scans with the odd fault
  Random,  // any 32-bit word at all
};

// Counts worth hitting on purpose: the int16 extremes and the sign boundary.
constexpr std::int32_t kEdgeCounts[] = {-32768, -32767, -1, 0, 1, 32767};
constexpr int kEdgeCountCount = static_cast<int>(std::size(kEdgeCounts));

class WordSource {
 public:
  WordSource(Source source, std::uint32_t seed) : source_(source), rng_(seed) {}

  std::uint32_t Next() {
    if (source_ == Source::Random) return static_cast<std::uint32_t>(rng_());
    if (Percent() < 1) {
      // Half the invalid words carry nothing but the flag.
      const std::uint32_t payload = Percent() < 50 ? 0u : static_cast<std::uint32_t>(rng_());
      return 0x80000000u | payload;
    }
    const int roll = Percent();
    if (roll < 2) {
      channel_ = (channel_ + Uniform(1, 6)) % 8;  // channels lost
    } else if (roll < 4) {
      channel_ = (channel_ + 7) % 8;  // a channel repeated
    }
    std::uint32_t word = static_cast<std::uint32_t>(channel_) << 20;
    channel_ = (channel_ + 1) % 8;
    word |= static_cast<std::uint32_t>(Uniform(0, 15)) << 16;
    const std::int32_t counts = Percent() < 10
                                    ? kEdgeCounts[Uniform(0, kEdgeCountCount - 1)]
                                    : Uniform(-32768, 32767);
    word |= static_cast<std::uint32_t>(counts) & 0xFFFFu;
    if (Percent() < 5) word |= 1u << 23;
    if (Percent() < 5) word |= static_cast<std::uint32_t>(Uniform(1, 127)) << 24;
    return word;
  }

  // `size` bytes: whole words, then any remainder as junk that is no word.
  Bytes Buffer(std::size_t size) {
    Bytes bytes(size);
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
      const std::uint32_t word = Next();
      for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    for (; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(rng_());
    return bytes;
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  int Percent() { return Uniform(0, 99); }

  Source source_;
  std::mt19937 rng_;
  int channel_ = 0;
};

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Empty when equal, else the first line that differs, in both versions.
std::string FirstDifference(std::string_view left, std::string_view right,
                            std::string_view leftName = "fast",
                            std::string_view rightName = "baseline") {
  if (left == right) return {};
  std::size_t at = 0;
  while (at < left.size() && at < right.size() && left[at] == right[at]) ++at;
  const std::size_t lineStart = at == 0 ? std::string_view::npos : left.rfind('\n', at - 1);
  const std::size_t begin = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  const auto lineOf = [begin](std::string_view text) {
    const std::size_t end = text.find('\n', begin);
    return Escaped(text.substr(begin, end == std::string_view::npos ? end : end + 1 - begin));
  };
  std::size_t lineIndex = 0;
  for (std::size_t i = 0; i < begin; ++i) lineIndex += left[i] == '\n';
  return "line " + std::to_string(lineIndex) + " (byte " + std::to_string(at) + ")\n  " +
         std::string(leftName) + ": \"" + lineOf(left) + "\"\n  " + std::string(rightName) +
         ": \"" + lineOf(right) + "\"";
}

// Runs `buffers` through both formatters as one run; the first buffer that
// comes out differently fails the test.
void ExpectSameRun(std::uint8_t logFormat, logging::FormatState& state,
                   testing_support::ReferenceFormatter& baseline, const std::vector<Bytes>& buffers) {
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const std::string fast(AsText(logging::FormatBuffer(state, logFormat, buffers[i])));
    const std::string expected(AsText(baseline.Format(buffers[i])));
    const std::string difference = FirstDifference(fast, expected);
    if (!difference.empty()) {
      ADD_FAILURE() << "format " << int{logFormat} << ", buffer " << i << " ("
                    << buffers[i].size() << " bytes) differs at " << difference;
      return;
    }
  }
}

// Sizes in bytes of consecutive buffers: empty, single words, a word with
// two stray bytes, full-size, and odd lengths, so that state crosses every
// kind of boundary.
constexpr std::size_t kBufferSizes[] = {0, 4, 6, 8, 30720, 0, 36, 4093, 30720, 4, 1000};

struct RunCase {
  std::uint8_t LogFormat;
  Source From;
  std::uint32_t Seed;
};

void PrintTo(const RunCase& run, std::ostream* os) {
  *os << "format " << int{run.LogFormat} << (run.From == Source::Scans ? ", scans" : ", random")
      << ", seed " << run.Seed;
}

class FormatBufferMatchesBaseline : public testing::TestWithParam<RunCase> {};

TEST_P(FormatBufferMatchesBaseline, OverConsecutiveBuffers) {
  const RunCase& run = GetParam();
  WordSource words(run.From, run.Seed);
  std::vector<Bytes> buffers;
  for (const std::size_t size : kBufferSizes) buffers.push_back(words.Buffer(size));

  logging::FormatState state;
  testing_support::ReferenceFormatter baseline(run.LogFormat);
  ExpectSameRun(run.LogFormat, state, baseline, buffers);
}

std::vector<RunCase> AllRunCases() {
  std::vector<RunCase> cases;
  for (const std::uint8_t logFormat : {format::lfSingleSample, format::lfAllChannels,
                                       format::lfClearAll}) {
    for (const Source from : {Source::Scans, Source::Random}) {
      for (const std::uint32_t seed : {1u, 20240611u, 0xC0FFEEu}) {
        cases.push_back({logFormat, from, seed});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FormatBufferMatchesBaseline, testing::ValuesIn(AllRunCases()),
    [](const testing::TestParamInfo<RunCase>& test) {
      const RunCase& run = test.param;
      const char* format = run.LogFormat == format::lfSingleSample  ? "SingleSample"
                           : run.LogFormat == format::lfAllChannels ? "AllChannels"
                                                                     : "ClearAll";
      return std::string(format) + (run.From == Source::Scans ? "Scans" : "Random") + "Seed" +
             std::to_string(run.Seed);
    });

// Line numbers run on past the largest int32: All Channels continues at
// -2147483648, Clear All (which prints them unsigned) at 80000000.
TEST(FormatBufferMatchesBaselineWrap, LineNumberWrapsPastInt32Max) {
  struct WrapCase {
    std::uint8_t LogFormat;
    std::string_view LastBefore;
    std::string_view FirstAfter;
  };
  constexpr WrapCase kCases[] = {
      {format::lfAllChannels, "\n2147483647,", "\n-2147483648,"},
      {format::lfClearAll, "\n7FFFFFFF\t", "\n80000000\t"},
  };
  constexpr std::int32_t kStart = 2147483647 - 5;
  for (const WrapCase& wrap : kCases) {
    SCOPED_TRACE(int{wrap.LogFormat});
    WordSource words(Source::Scans, 7);
    std::vector<Bytes> buffers;
    for (int i = 0; i < 4; ++i) buffers.push_back(words.Buffer(128));

    logging::FormatState state;
    state.LineNum = kStart;
    testing_support::ReferenceFormatter baseline(wrap.LogFormat, kStart);
    ExpectSameRun(wrap.LogFormat, state, baseline, buffers);

    // The run must really have crossed the wrap for the comparison to cover it.
    testing_support::ReferenceFormatter again(wrap.LogFormat, kStart);
    std::string all = "\n";
    for (const Bytes& buffer : buffers) all += AsText(again.Format(buffer));
    EXPECT_NE(all.find(wrap.LastBefore), std::string::npos) << Escaped(all);
    EXPECT_NE(all.find(wrap.FirstAfter), std::string::npos) << Escaped(all);
  }
}

// The second opinion is only worth having if it is right on its own: check
// it against hand-written lines for a short run of words.
TEST(ReferenceFormatter, WritesKnownLines) {
  const std::uint32_t kWords[] = {0x00001234, 0x0011FFFF, 0x00228000, 0x80000005, 0x00307FFF,
                                  0x01400010, 0x00500000, 0x00000001, 0x00300002};
  const auto filler = [](int columns) {
    std::string text;
    for (int i = 0; i < columns; ++i) text += " \x97\x97\x97\x97";
    return text;
  };
  struct KnownCase {
    std::uint8_t LogFormat;
    std::size_t Words;
    std::string Lines;
  };
  const KnownCase kCases[] = {
      {format::lfSingleSample, 7,
       "0,\"00001234\",0,0,\"00\",4660\r\n"
       "0,\"0011FFFF\",1,1,\"00\",-1\r\n"
       "0,\"00228000\",2,2,\"00\",-32768\r\n"
       "0,\"80000005\",-1\r\n"
       "1,\"00307FFF\",3,0,\"00\",32767\r\n"
       "0,\"01400010\",4,0,\"01\",16\r\n"
       "0,\"00500000\",5,0,\"00\",0\r\n"},
      {format::lfAllChannels, 9,
       "0,4660,-1,-32768,,,,,\r\n"
       "1,INVALID,5\r\n"
       "2,1,,,32767,16,0,,\r\n"
       "3,,,,2,,,,\r\n"},
      {format::lfClearAll, 7,
       "0\t 1234" + filler(15) + "\r\n" +                      //
           "1\t" + filler(1) + "-0001" + filler(14) + "\r\n" +  //
           "2\t" + filler(1) + " ????" "-8000" + filler(13) + "\r\n" +
           "3\t\r\n" +  // invalid
           "4\t" + filler(3) + " 7FFF" + filler(12) + "\r\n" +
           "5\t" + filler(4) + " 0010" + filler(11) + "\r\n" +
           "6\t" + filler(4) + " ???? 0000" + filler(10) + "\r\n"},
  };
  for (const KnownCase& known : kCases) {
    SCOPED_TRACE(int{known.LogFormat});
    Bytes buffer;
    for (std::size_t i = 0; i < known.Words; ++i) {
      for (int b = 0; b < 4; ++b) buffer.push_back(static_cast<std::uint8_t>(kWords[i] >> (8 * b)));
    }
    testing_support::ReferenceFormatter baseline(known.LogFormat);
    const std::string difference =
        FirstDifference(AsText(baseline.Format(buffer)), known.Lines, "baseline", "expected");
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

}  // namespace
