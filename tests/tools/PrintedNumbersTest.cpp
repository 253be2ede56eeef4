// logconvert --check prints the same numbers on every build, Linux's and
// both Windows ones: the rate, the duration and each channel's mean and
// RMS of one fixed recording, in the text report and the JSON one. The
// expected text is written out here, once, and each build must print
// exactly it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LogconvertFixture.h"

namespace logconvert_testing {
namespace {

// 100003 words: scans of 8 channels with counts from a fixed sequence, every
// 97th word invalid. Means and RMS values with every digit of a double in
// use, the same words on every build.
std::vector<std::uint8_t> FixedRecording() {
  std::vector<std::uint8_t> bytes;
  std::uint32_t noise = 12345;
  for (std::uint32_t i = 0; i < 100003; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const std::uint32_t word = i % 97 == 96 ? 0x80000000u | (noise >> 1)
                                            : (i % 8) << 20 | 0x10000u | (noise >> 16);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

TEST_F(logconvert, CheckPrintsMeanRmsAndDurationTheSameOnEveryBuild) {
  const std::string channelRows =
      "Channel      Count     Min     Max         Mean          RMS\n"
      "      0      12372  -32766   32767      -30.427    18886.486\n"
      "      1      12372  -32756   32766       50.779    19092.170\n"
      "      2      12372  -32747   32759       22.395    18845.296\n"
      "      3      12371  -32764   32760     -278.371    18913.756\n"
      "      4      12371  -32759   32766       19.402    18917.206\n"
      "      5      12371  -32757   32764     -152.585    18857.593\n"
      "      6      12372  -32768   32765      -64.140    18967.548\n"
      "      7      12372  -32767   32766     -303.617    18765.202\n";
  // Each channel's members in counts, then in volts (the name's range, 5 V full scale).
  const std::vector<std::string> channelMembers = {
      "{\"channel\":0,\"count\":12372,\"min\":-32766,\"max\":32767,\"mean\":-30.426850953766568,\"rms\":18886.485536571723,"
      "\"min_volts\":-4.99969482421875,\"max_volts\":4.999847412109375,\"mean_volts\":-0.00464276900539651,\"rms_volts\":2.8818489893450505,",
      "{\"channel\":1,\"count\":12372,\"min\":-32756,\"max\":32766,\"mean\":50.77917879081797,\"rms\":19092.169852385156,"
      "\"min_volts\":-4.9981689453125,\"max_volts\":4.99969482421875,\"mean_volts\":0.007748287779360653,\"rms_volts\":2.9132339252296684,",
      "{\"channel\":2,\"count\":12372,\"min\":-32747,\"max\":32759,\"mean\":22.394924021985126,\"rms\":18845.295645060207,"
      "\"min_volts\":-4.996795654296875,\"max_volts\":4.998626708984375,\"mean_volts\":0.0034171942172218518,\"rms_volts\":2.8755639106842357,",
      "{\"channel\":3,\"count\":12371,\"min\":-32764,\"max\":32760,\"mean\":-278.3705440142268,\"rms\":18913.75646235881,"
      "\"min_volts\":-4.9993896484375,\"max_volts\":4.998779296875,\"mean_volts\":-0.04247597412326459,\"rms_volts\":2.8860102023862932,",
      "{\"channel\":4,\"count\":12371,\"min\":-32759,\"max\":32766,\"mean\":19.401907687333278,\"rms\":18917.20582671436,"
      "\"min_volts\":-4.998626708984375,\"max_volts\":4.99969482421875,\"mean_volts\":0.002960496168111157,\"rms_volts\":2.8865365336173032,",
      "{\"channel\":5,\"count\":12371,\"min\":-32757,\"max\":32764,\"mean\":-152.5845929997575,\"rms\":18857.59311748949,"
      "\"min_volts\":-4.998321533203125,\"max_volts\":4.9993896484375,\"mean_volts\":-0.023282561187707135,\"rms_volts\":2.8774403560622392,",
      "{\"channel\":6,\"count\":12372,\"min\":-32768,\"max\":32765,\"mean\":-64.13950856773359,\"rms\":18967.54762922517,"
      "\"min_volts\":-5,\"max_volts\":4.999542236328125,\"mean_volts\":-0.009786912318074582,\"rms_volts\":2.8942180830726882,",
      "{\"channel\":7,\"count\":12372,\"min\":-32767,\"max\":32766,\"mean\":-303.6167151632719,\"rms\":18765.201800073406,"
      "\"min_volts\":-4.999847412109375,\"max_volts\":4.99969482421875,\"mean_volts\":-0.046328234125255115,\"rms_volts\":2.863342559825654,",
  };
  const struct {
    const char* Rate;  // in the name, as the logger writes it
    const char* Text;  // the report's rate and duration lines
    const char* Json;  // the JSON report's rate and duration members
  } cases[] = {
      {"100000.1", "\nRate:      100000.1 words/s (by its name)\nDuration:  1.000029 s\n",
       ",\"rate\":100000.1,\"duration\":1.000028999971,"},
      {"100000,1", "\nRate:      100000.1 words/s (by its name)\nDuration:  1.000029 s\n",
       ",\"rate\":100000.1,\"duration\":1.000028999971,"},
      {"0.1", "\nRate:      0.1 words/s (by its name)\nDuration:  1000030.000000 s\n",
       ",\"rate\":0.1,\"duration\":1000030,"},
      {"1E-7", "\nRate:      0.0000001 words/s (by its name)\nDuration:  1000030000000 s\n",
       ",\"rate\":0.0000001,\"duration\":1000030000000,"},
      {"123456.789", "\nRate:      123456.789 words/s (by its name)\nDuration:  0.810024 s\n",
       ",\"rate\":123456.789,\"duration\":0.8100243073712212,"},
      {"3E15", "\nRate:      3000000000000000 words/s (by its name)\nDuration:  0.000000 s\n",
       ",\"rate\":3000000000000000,\"duration\":3.333433333333333e-11,"},
  };
  const std::vector<std::uint8_t> data = FixedRecording();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rate);
    const std::string name = std::string("20240102_030405 ") + c.Rate + " Hz @ 1 Raw.bin";
    WriteFile(name, data);
    const Outcome text = Run({"--check", name});
    ASSERT_EQ(text.Err, "");
    EXPECT_NE(text.Out.find(c.Text), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find(channelRows), std::string::npos) << text.Out;
    const Outcome json = Run({"--check", "--json", name});
    ASSERT_EQ(json.Err, "");
    EXPECT_NE(json.Out.find(c.Json), std::string::npos) << json.Out;
    for (const std::string& members : channelMembers) EXPECT_NE(json.Out.find(members), std::string::npos) << members;
  }
}

}  // namespace
}  // namespace logconvert_testing
