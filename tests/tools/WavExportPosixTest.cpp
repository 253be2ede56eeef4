// The WAV export read back by the audio tools themselves: Debian's Python
// with soundfile, and sox. Crafted recordings of 1, 3 and 8 channels with
// invalid words, a break, a stray channel and a cut last word, in several
// ranges: the values the readers get are the Raw words' on the grid (a
// missing cell 0), the rate is the per-channel one, the two readers agree
// on the header, and the scans equal --check's. RF64 through a lowered
// threshold of the exporter itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "LogconvertFixture.h"
#include "export/Exporters.h"
#include "platform/Env.h"
#include "recording/ScanGridder.h"

namespace logconvert_testing {
namespace {

using ::logconvert::ExportForm;
using ::logconvert::ExportNotes;
using ::logconvert::ExportOptions;
using ::logconvert::MakeExport;

constexpr const char* kPython = "/usr/bin/python3";

std::uint32_t Word(unsigned channel, int counts) { return (channel << 20) | (1u << 16) | static_cast<std::uint16_t>(counts); }
std::vector<std::uint8_t> AsBytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t w : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  }
  return bytes;
}
int Value(unsigned scan, unsigned channel) { return static_cast<int>(scan * 16 + channel) - 300; }

// Prints frames, channels, rate, then every value, as soundfile reads them.
constexpr const char* kReadScript =
    "import sys, soundfile\n"
    "d, r = soundfile.read(sys.argv[1], dtype='int16', always_2d=True)\n"
    "i = soundfile.info(sys.argv[1])\n"
    "print(d.shape[0], d.shape[1], r, i.format, i.subtype)\n"
    "print(' '.join(str(v) for v in d.flatten()))\n";

TEST_F(LogconvertTest, WavExportReadsBackInSoundfileAndSox) {
  WriteFile("read.py", std::string(kReadScript));
  const struct {
    unsigned W;
    unsigned Range;
    double WordRate;
    bool Damage;  // an invalid word, a lost word (a break), a stray channel
    bool Cut;     // the last scan's last word cut off
  } cases[] = {
      {1, 0, 1000, false, false}, {1, 6, 1000, true, true},   {3, 1, 3000, true, false},
      {3, 5, 3000, true, true},   {8, 2, 8000, true, true},   {8, 4, 8000, false, false},
      {3, 3, 3001.5, false, false},
  };
  constexpr unsigned kScans = 40;
  for (const auto& c : cases) {
    const std::string base = "20240102_030405 " + std::to_string(c.WordRate).substr(0, 6) + " Hz @ " +
                             std::to_string(c.Range) + (c.Damage ? " damaged" : "") + (c.Cut ? " cut" : "");
    SCOPED_TRACE(base);
    std::vector<std::uint32_t> words;
    std::vector<int> expected;  // scan by scan
    for (unsigned s = 0; s < kScans; ++s) {
      for (unsigned ch = 0; ch < c.W; ++ch) {
        expected.push_back(Value(s, ch));
        words.push_back(Word(ch, Value(s, ch)));
      }
    }
    std::uint64_t missing = 0;
    if (c.Damage) {
      const std::size_t lost = 10 * c.W + c.W / 2;  // scan 10's middle channel
      if (c.W > 1) {
        words.erase(words.begin() + static_cast<long>(lost));
        expected[lost] = 0;
        missing = 1;
      }
      words.insert(words.begin() + static_cast<long>(5 * c.W + 1), 0x80000042u);
      if (c.W < 8) words.insert(words.begin() + static_cast<long>(20 * c.W + 1), Word(c.W, 7));
    }
    unsigned frames = kScans;
    if (c.Cut && c.W > 1) {
      words.pop_back();
      frames = kScans - 1;
    } else if (c.Cut) {
      words.push_back(Word(0, 1));  // a word more, then its last byte cut
    }
    std::vector<std::uint8_t> bytes = AsBytes(words);
    if (c.Cut && c.W == 1) bytes.pop_back();
    const std::string name = base + " Raw.bin";
    WriteFile(name, bytes);
    const std::string std_rate = std::to_string(c.WordRate);

    const Outcome run = Run({"-f", "wav", name});
    const bool partialByte = c.Cut && c.W == 1;
    EXPECT_EQ(run.ExitCode, missing > 0 || partialByte ? 3 : 0) << run.Err;
    if (missing > 0) {
      EXPECT_NE(run.Err.find("1 cell of the grid had no word"), std::string::npos) << run.Err;
    }
    if (c.Cut && c.W > 1) {
      EXPECT_NE(run.Err.find("the last scan, cut short"), std::string::npos) << run.Err;
    }
    const std::string wav = base + ".wav";
    ASSERT_TRUE(fs::exists(PathOf(wav)));

    const Outcome read = testing_support::RunProgram({kPython, "read.py", wav}, Utf8Name(PathOf("")), kHangGuard);
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    std::istringstream got(read.Out);
    unsigned gotFrames = 0, gotChannels = 0;
    double gotRate = 0;
    std::string formatName, subtype;
    got >> gotFrames >> gotChannels >> gotRate >> formatName >> subtype;
    EXPECT_EQ(gotFrames, frames);
    EXPECT_EQ(gotChannels, c.W);
    const double rate = c.WordRate / c.W;
    EXPECT_EQ(gotRate, static_cast<double>(static_cast<long>(rate + 0.5)));
    EXPECT_EQ(subtype, "PCM_16");
    std::vector<int> values;
    for (int v; got >> v;) values.push_back(v);
    expected.resize(frames * c.W);
    EXPECT_EQ(values, expected);
    if (rate != static_cast<double>(static_cast<long>(rate + 0.5))) {
      EXPECT_NE(run.Err.find("the WAV header gives 1001 Hz, the nearest whole number to the 1000.5 Hz"),
                std::string::npos)
          << run.Err;
    }

    // sox reads the same header.
    const Outcome sox = testing_support::RunProgram({"/usr/bin/sox", "--i", wav}, Utf8Name(PathOf("")), kHangGuard);
    ASSERT_EQ(sox.ExitCode, 0) << sox.Err;
    EXPECT_NE(sox.Out.find("Channels       : " + std::to_string(c.W) + "\n"), std::string::npos) << sox.Out;
    EXPECT_NE(sox.Out.find("Sample Rate    : " + std::to_string(static_cast<long>(rate + 0.5)) + "\n"),
              std::string::npos)
        << sox.Out;
    EXPECT_NE(sox.Out.find(" = " + std::to_string(frames) + " samples"), std::string::npos) << sox.Out;
    EXPECT_NE(sox.Out.find("16-bit Signed Integer PCM"), std::string::npos) << sox.Out;

    // The check counts the same scans, the cut one among them.
    const Outcome check = Run({"--check", name});
    EXPECT_NE(check.Out.find("\nScans:     " + std::to_string(c.Cut && c.W > 1 ? frames + 1 : frames) + " "),
              std::string::npos)
        << check.Out;
  }
}

// The grid's exporter, with its RF64 threshold lowered, in a file the
// platform makes: soundfile reads the RF64 file with the same values.
TEST_F(LogconvertTest, WavExportPastItsThresholdIsRf64) {
  WriteFile("read.py", std::string(kReadScript));
  struct Quiet : ExportNotes {
    void Note(const std::string&) override {}
    void Loss(const std::string&) override {}
  } notes;
  recording::GridSettings settings;
  settings.Channels = 2;
  settings.WordRate = 2000;
  settings.Range = "\u00B15V";
  settings.FullScaleVolts = 5;
  settings.SourceFile = "x Raw.bin";
  std::vector<std::uint32_t> words;
  std::vector<int> expected;
  for (unsigned s = 0; s < 100; ++s) {
    for (unsigned ch = 0; ch < 2; ++ch) {
      words.push_back(Word(ch, Value(s, ch)));
      expected.push_back(Value(s, ch));
    }
  }
  for (const std::uint64_t above : {std::uint64_t{0xFFFFFFFFu}, std::uint64_t{100}}) {
    const std::string wav = above == 100 ? "rf64.wav" : "riff.wav";
    {
      const std::unique_ptr<platform::OutputFile> out =
          platform::DefaultEnv().CreateOutput(Utf8Name(PathOf(wav)), false);
      ExportOptions options;
      options.Notes = &notes;
      options.WavRf64Above = above;
      const std::unique_ptr<recording::GridSink> sink = MakeExport(ExportForm::Wav, *out, settings, options);
      recording::ScanGridder gridder(2, *sink);
      gridder.AddRaw(AsBytes(words));
      gridder.Finish();
      out->Commit();
    }
    EXPECT_EQ(ReadFile(wav).substr(0, 4), above == 100 ? "RF64" : "RIFF");
    const Outcome read = testing_support::RunProgram({kPython, "read.py", wav}, Utf8Name(PathOf("")), kHangGuard);
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    std::istringstream got(read.Out);
    unsigned frames = 0, channels = 0;
    double rate = 0;
    std::string formatName, subtype;
    got >> frames >> channels >> rate >> formatName >> subtype;
    EXPECT_EQ(frames, 100u);
    EXPECT_EQ(formatName, above == 100 ? "RF64" : "WAV");
    std::vector<int> values;
    for (int v; got >> v;) values.push_back(v);
    EXPECT_EQ(values, expected);
  }
}

}  // namespace
}  // namespace logconvert_testing
