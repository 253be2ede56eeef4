// logconvert as its users meet it on every system: the built program run
// in a scratch directory. The cases that need what only POSIX has (devices,
// FIFOs, sockets, symbolic links, signals) are in LogconvertPosixTest.cpp,
// Windows' own in LogconvertWin32Test.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "LogconvertFixture.h"
#include "support/SystemWording.h"

namespace logconvert_testing {
namespace {

// Each row is one spelling of the options, and the output file must equal byte for byte what
// LiveLog gives for the same data, format and buffer size. The spellings differ on purpose: values
// attached (-b4), after an equals sign or as the next argument, and formats by short name, by long
// name in either case or by number. A change to the option parser can therefore fail here as well
// as a change to the conversion.
TEST_F(logconvert, OutputEqualsTheLiveLogForTheSameBuffers) {
  // Two default buffers and a partial third; partial last buffers for the
  // other sizes too. 40 and 36 bytes split All Channels rows differently.
  const auto data = BoardData(2 * kDefaultBufferSize / 4 + 123, 7);
  // Written once and shared by the rows, since a conversion leaves its input as it was.
  WriteFile("run Raw.bin", data);
  const struct {
    std::vector<std::string> args;
    std::uint8_t format;
    // Must agree with the size given in args, as nothing derives one from the other. Rows without
    // a size option also check that the program's own default is kDefaultBufferSize.
    std::size_t bufferSize;
  } cases[] = {
      {{"-f", "single"}, format::lfSingleSample, kDefaultBufferSize},
      {{"--format=Single-Sample", "-b4"}, format::lfSingleSample, 4},
      {{"-f2", "--buffer-size", "1020"}, format::lfSingleSample, 1020},
      {{"--format", "all"}, format::lfAllChannels, kDefaultBufferSize},
      {{"-f", "ALL-CHANNELS", "-b", "40"}, format::lfAllChannels, 40},
      {{"-f", "3", "--buffer-size=36"}, format::lfAllChannels, 36},
      {{"-f", "clear"}, format::lfClearAll, kDefaultBufferSize},
      {{"-f", "Clear-All", "-b", "40"}, format::lfClearAll, 40},
      {{"-f4", "-b", "36"}, format::lfClearAll, 36},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new name for each run, out1 to out9, because an output that already exists is refused
    // without --force.
    const std::string output = "out" + std::to_string(++n);
    SCOPED_TRACE(output);
    const Outcome r = Run(Args({"-o", output, "run Raw.bin"}, c.args));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    const std::string expected = LiveLog(c.format, data, c.bufferSize);
    EXPECT_TRUE(SameBytes(ReadFile(output), expected));
    // Guards the data rather than the program. If the rows came out the same at 40 or 36 bytes (10
    // or 9 words) as at the default size, a program that ignored the buffer size would still pass.
    if (c.format == format::lfAllChannels && c.bufferSize != kDefaultBufferSize) {
      EXPECT_NE(expected, LiveLog(c.format, data, kDefaultBufferSize)) << "data too tame";
    }
  }
}

// Without -o the output lands beside the input. An ending " Raw.bin" gives way to the format's own
// ending, so "x Raw.bin" becomes "x All.csv"; a name without that ending keeps all its characters
// and has the new ending added. The space is part of the ending, which is why plain "Raw.bin"
// becomes "Raw.bin All.csv".
TEST_F(logconvert, DerivesTheOutputNameFromTheInput) {
  fs::create_directory(dir_ / "sub dir");
  const auto data = BoardData(100, 1);
  const struct {
    const char* input;
    const char* format;
    std::uint8_t code;
    // Spelled out in full instead of being built from the input name, so the naming rule is not
    // checked against a copy of itself.
    const char* output;
  } cases[] = {
      {"20240101_120000 A Raw.bin", "single", format::lfSingleSample, "20240101_120000 A Single.csv"},
      {"sub dir/x Raw.bin", "all", format::lfAllChannels, "sub dir/x All.csv"},
      {"data.bin", "clear", format::lfClearAll, "data.bin Clear All.txt"},
      {"Raw.bin", "all", format::lfAllChannels, "Raw.bin All.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    WriteFile(c.input, data);
    const Outcome r = Run({"-f", c.format, c.input});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(SameBytes(ReadFile(c.output), LiveLog(c.code, data, kDefaultBufferSize)));
    const fs::path in = Utf8Path(c.input);
    const fs::path out = Utf8Path(c.output);
    // The input must still be there after the run, and the output must be in the folder listing
    // under exactly the expected name. For "sub dir/x Raw.bin" the listing is that of "sub dir".
    EXPECT_EQ(Entries(Utf8Name(in.parent_path())).count(Utf8Name(in.filename())), 1u);
    EXPECT_EQ(Entries(Utf8Name(out.parent_path())).count(Utf8Name(out.filename())), 1u);
  }
  EXPECT_EQ(Entries().size(), 7u);  // 3 inputs + 3 outputs + "sub dir"
  // "x Raw.bin" and "x All.csv". Together with the count above, this shows that no run left an
  // extra file behind in either folder.
  EXPECT_EQ(Entries("sub dir").size(), 2u);
}

TEST_F(logconvert, DashOutputWritesStandardOutputOnly) {
  const auto data = BoardData(5000, 3);
  WriteFile("in Raw.bin", data);
  // 5000 words are 20000 bytes, so at 400 bytes a buffer the data fills exactly 50 buffers, with
  // no partial one at the end.
  const Outcome r = Run({"-f", "clear", "-b", "400", "-o", "-", "in Raw.bin"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(SameBytes(r.Out, LiveLog(format::lfClearAll, data, 400)));
  EXPECT_EQ(r.Err, "");
  // Neither a file called "-" nor the derived "in Clear All.txt" may appear.
  EXPECT_EQ(Entries(), std::set<std::string>{"in Raw.bin"});
}

TEST_F(logconvert, ReplacesAnExistingOutputOnlyWithForce) {
  const auto data = BoardData(300, 4);
  WriteFile("in Raw.bin", data);
  // This is the name the program derives for -f single from "in Raw.bin", so both runs below meet
  // an existing output without naming it.
  WriteFile("in Single.csv", std::string("keep me"));
  const std::set<std::string> files{"in Raw.bin", "in Single.csv"};

  const Outcome refused = Run({"-f", "single", "in Raw.bin"});
  EXPECT_EQ(refused.ExitCode, 1);
  ExpectOneLineError(refused);
  EXPECT_NE(refused.Err.find("in Single.csv"), std::string::npos) << refused.Err;
  // The refusal has to come before the old file is opened for writing, or its text would already
  // be gone.
  EXPECT_EQ(ReadFile("in Single.csv"), "keep me");
  EXPECT_EQ(Entries(), files);

  const Outcome forced = Run({"-f", "single", "--force", "in Raw.bin"});
  ASSERT_EQ(forced.ExitCode, 0) << forced.Err;
  // Comparing the whole content also shows that the old text was replaced, not added to or partly
  // overwritten.
  EXPECT_TRUE(SameBytes(ReadFile("in Single.csv"),
                        LiveLog(format::lfSingleSample, data, kDefaultBufferSize)));
  // The same two names as before the run: a replacement made by way of another file must not leave
  // that file behind.
  EXPECT_EQ(Entries(), files);
}

// Each row must fail with its exit code, a one-line error holding the given words, nothing on
// standard output and no change to the folder. Status 1 goes with files that cannot be read or
// written as asked, status 2 with a command line that makes no sense. Rows with two faults also
// fix which is reported: with no arguments at all, the missing input is named and not the missing
// format.
TEST_F(logconvert, BadArgumentsAndInputsFailCleanly) {
  const auto data = BoardData(40, 5);
  WriteFile("in Raw.bin", data);
  // Needed only as the second input of the row with too many arguments. It exists so that the row
  // cannot fail for a missing file instead.
  WriteFile("odd.bin", std::string(10, 'x'));
  fs::create_directory(dir_ / "adir");
  // Taken after the setup, so that each run can be held against it. An output begun and then
  // abandoned would show up as an extra name.
  const std::set<std::string> before = Entries();

  const struct {
    std::vector<std::string> args;
    int exitCode;
    // A part of the message, not the whole of it. Bad values are expected back in quotes as they
    // were typed, so a size of 6 is reported as "6". The sizes that other tests use, such as 4, 36
    // and 40, are whole 4-byte words, which 6 is not.
    std::string says;
  } cases[] = {
      {{"-f", "single", "missing Raw.bin"}, 1, "\"missing Raw.bin\": " + testing_support::NoSuchFileReason()},
      {{"-f", "single", "adir"}, 1, "\"adir\": Is a directory"},
      {{"-f", "single", "-o", "in Raw.bin", "--force", "in Raw.bin"}, 1, "is the input"},
      {{"-f", "single", "-o", "adir", "--force", "in Raw.bin"}, 1, "is a directory"},
      {{"-f", "single", "-o", "nowhere/out.csv", "in Raw.bin"}, 1, "nowhere/out.csv"},
      {{"-f", "single", "-b", "0", "in Raw.bin"}, 2, "buffer size \"0\""},
      {{"-f", "single", "-b", "6", "in Raw.bin"}, 2, "buffer size \"6\""},
      {{"-f", "single", "-b", "-4", "in Raw.bin"}, 2, "buffer size \"-4\""},
      {{"-f", "single", "-b", "abc", "in Raw.bin"}, 2, "buffer size \"abc\""},
      {{"-f", "single", "--buffer-size=", "in Raw.bin"}, 2, "buffer size \"\""},
      {{"-f", "single", "-b", "99999999999999999999999", "in Raw.bin"}, 2, "too large"},
      {{"-f", "raw", "in Raw.bin"}, 2, "unknown format \"raw\""},
      {{"-f", "none", "in Raw.bin"}, 2, "unknown format \"none\""},
      {{"-f", "5", "in Raw.bin"}, 2, "unknown format \"5\""},
      {{"-f", "1", "in Raw.bin"}, 2, "unknown format \"1\""},
      {{"-f", "foo", "in Raw.bin"}, 2, "unknown format \"foo\""},
      {{"in Raw.bin"}, 2, "missing --format"},
      {{}, 2, "missing input file"},
      {{"-f", "single"}, 2, "missing input file"},
      {{"-f", "single", "in Raw.bin", "odd.bin"}, 2, "too many arguments"},
      {{"-f", "single", "-x", "in Raw.bin"}, 2, "unknown option -x"},
      {{"-f", "single", "--forse", "in Raw.bin"}, 2, "unknown option --forse"},
      {{"in Raw.bin", "-f"}, 2, "-f needs a value"},
      {{"-f", "single", "-"}, 2, "standard input"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
    ExpectOneLineError(r);
    EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(Entries(), before);
  }
  // The listing compares names only, so it would miss damage to the content. This matters most for
  // the row that names the input as its own output with --force, where opening the output first
  // would empty the recording.
  EXPECT_EQ(ReadFile("in Raw.bin"), std::string(data.begin(), data.end()));
}

// A text log converted as if it were Raw would make rows of garbage out of
// its characters: it is refused, by its name or else by its header line
// (as written or as another program re-saved it), before any output exists.
TEST_F(logconvert, RefusesToConvertATextLog) {
  const auto data = BoardData(300, 9);
  const std::string single = LiveLog(format::lfSingleSample, data, kDefaultBufferSize);
  // The log with its carriage returns dropped, as an editor that saves bare line feeds would leave
  // it.
  std::string lfSingle;
  for (const char c : single) {
    if (c != '\r') lfSingle += c;
  }
  // The log without its double quotes, as a spreadsheet may save it again. The header must still
  // be recognised though its bytes differ.
  std::string unquoted;
  for (const char c : single) {
    if (c != '"') unquoted += c;
  }
  // The first three files carry the names the program itself gives to text logs and are recognised
  // by them. The other four can be told only by their content.
  WriteFile("t Single.csv", single);
  WriteFile("t All.csv", LiveLog(format::lfAllChannels, data, kDefaultBufferSize));
  WriteFile("t Clear All.txt", LiveLog(format::lfClearAll, data, kDefaultBufferSize));
  // A name ending in " Raw.bin" must not be enough to be accepted: the content is a Clear All log,
  // and the message has to report the contradiction.
  WriteFile("renamed Raw.bin", LiveLog(format::lfClearAll, data, kDefaultBufferSize));
  WriteFile("capture.dat", LiveLog(format::lfAllChannels, data, kDefaultBufferSize));
  WriteFile("resaved.csv", lfSingle);
  WriteFile("spreadsheet.csv", unquoted);
  const std::set<std::string> before = Entries();

  const struct {
    const char* Input;
    // The part of the message that differs between rows. The common ending is added at the
    // comparison, with its line feed, so nothing may follow it on that line.
    std::string Says;
  } cases[] = {
      {"t Single.csv", "\"t Single.csv\" is a Single Sample log (by its name)"},
      {"t All.csv", "\"t All.csv\" is an All Channels log (by its name)"},
      {"t Clear All.txt", "\"t Clear All.txt\" is a Clear All log (by its name)"},
      {"renamed Raw.bin", "\"renamed Raw.bin\" is named as a Raw log (its name ends in \" Raw.bin\") but holds the header of a Clear All log"},
      {"capture.dat", "\"capture.dat\" holds the header of an All Channels log"},
      {"resaved.csv", "\"resaved.csv\" holds the header of a Single Sample log"},
      {"spreadsheet.csv", "\"spreadsheet.csv\" holds the header of a Single Sample log"},
  };
  for (const auto& c : cases) {
    // The three ways to choose an output: derived from the input (no -o passed), standard output,
    // and a named file. The refusal must not depend on which is used.
    for (const std::string output : {"", "-", "out.csv"}) {
      SCOPED_TRACE(std::string(c.Input) + ", output [" + output + "]");
      std::vector<std::string> args{"-f", "all", c.Input};
      // Put before the other arguments, giving for example: -o out.csv -f all capture.dat.
      if (!output.empty()) args.insert(args.begin(), {"-o", output});
      const Outcome r = Run(args);
      EXPECT_EQ(r.ExitCode, 2);
      ExpectOneLineError(r);
      EXPECT_NE(r.Err.find(c.Says + ": only a Raw log converts into the text forms\n"), std::string::npos) << r.Err;
      // For -o - this shows that the refusal comes before the first byte, such as a header line,
      // has been written.
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(Entries(), before);
    }
  }
}

TEST_F(logconvert, ConvertsTheWholeWordsBeforeAWordCutOffAtTheEnd) {
  // A power cut can stop a file inside a word: the words before it are the
  // recording, converted as the logger wrote them; the rest is left out,
  // said on standard error, and the status is the check's for damage.
  const struct {
    // Whole 4-byte words before the cut, with the stray bytes after them counted in cut. For 1001
    // words and a cut of 2 at 40 bytes a buffer, the 4004 good bytes fill 100 buffers and leave 4
    // bytes; the last buffer thus holds 6 bytes, of which 4 are converted.
    std::size_t words;
    std::size_t cut;
    std::vector<std::string> args;
    std::uint8_t format;
    std::size_t bufferSize;
  } cases[] = {
      {2 * kDefaultBufferSize / 4 + 123, 3, {"-f", "single"}, format::lfSingleSample, kDefaultBufferSize},
      {2 * kDefaultBufferSize / 4 + 123, 2, {"-f", "all"}, format::lfAllChannels, kDefaultBufferSize},
      {2 * kDefaultBufferSize / 4 + 123, 1, {"-f", "clear"}, format::lfClearAll, kDefaultBufferSize},
      // The cut word alone in the last buffer; a small buffer, so All
      // Channels rows are cut at buffer ends right up to it.
      {2 * kDefaultBufferSize / 4, 3, {"-f", "clear"}, format::lfClearAll, kDefaultBufferSize},
      {1001, 2, {"-f", "all", "-b", "40"}, format::lfAllChannels, 40},
      // Nothing but part of a word: the header line alone.
      {0, 3, {"-f", "single"}, format::lfSingleSample, kDefaultBufferSize},
  };
  int n = 0;
  for (const auto& c : cases) {
    // n has grown by two for each earlier row, so the second argument runs 20, 22, 24 and so on,
    // and differs from row to row.
    const auto whole = BoardData(c.words, static_cast<std::uint32_t>(20 + n));
    std::vector<std::uint8_t> input = whole;
    // The stray bytes are 0xA5, 0xA6 and 0xA7. They must not be zero, so that the rule for zero
    // tails, tested further down, stays out of these cases.
    for (std::size_t i = 0; i < c.cut; ++i) input.push_back(static_cast<std::uint8_t>(0xA5 + i));
    // Made from the whole words alone: the output must be the same as if the stray bytes had never
    // been in the file.
    const std::string expected = LiveLog(c.format, whole, c.bufferSize);
    // One byte takes its own wording, "the last byte ... was left out"; two or three are counted.
    const std::string message =
        "logconvert: \"cut Raw.bin\": " +
        (c.cut == 1 ? std::string("the last byte, part of a word cut off at the end, was left out\n")
                    : "the last " + std::to_string(c.cut) + " bytes, part of a word cut off at the end, were left out\n");
    for (const bool toStandardOutput : {false, true}) {
      const std::string output = "out" + std::to_string(++n);
      SCOPED_TRACE(output + (toStandardOutput ? " (standard output)" : ""));
      WriteFile("cut Raw.bin", input);
      const Outcome r = Run(Args({"-o", toStandardOutput ? "-" : output, "cut Raw.bin"}, c.args));
      // Status 3 comes with a complete output, unlike 1 and 2 in the tests above, which leave
      // none. It tells a script that the result is usable but the input was damaged.
      EXPECT_EQ(r.ExitCode, 3);
      EXPECT_EQ(r.Err, message);
      if (toStandardOutput) {
        EXPECT_TRUE(SameBytes(r.Out, expected));
        EXPECT_EQ(Entries(), std::set<std::string>{"cut Raw.bin"});
      } else {
        EXPECT_EQ(r.Out, "");
        // Committed under its name, no temporary file left beside it.
        EXPECT_TRUE(SameBytes(ReadFile(output), expected));
        EXPECT_EQ(Entries(), (std::set<std::string>{"cut Raw.bin", output}));
        // The next run expects the folder to hold nothing but its own files, so this output has to
        // go first.
        fs::remove(PathOf(output));
      }
    }
  }
}

TEST_F(logconvert, ConvertsTheWordsBeforeAZeroTailAndSaysWhatWasLeftOut) {
  // A power cut can leave zero words where the file's size reached the disk
  // and its data did not: as --check does, they are no data unless
  // something else follows them. The words before are converted, the
  // output written as for a cut word, and the status is the check's.
  const std::size_t buffer = kDefaultBufferSize;
  // The byte and word counts in the messages below hold only while this data does not itself end
  // in a zero word, which would be counted into the tail. The same goes for its first buffer, used
  // alone in one row.
  const auto data = BoardData(2 * buffer / 4 + 123, 41);
  const auto more = BoardData(500, 42);
  const auto zeros = [](std::size_t n) { return std::vector<std::uint8_t>(n, 0); };
  const auto joined = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // 4096 bytes at 4 bytes a word are the 1024 zero words.
  const std::string tail = "the last 4096 bytes, 1024 zero words at the end (what a power cut can leave), were left out";
  const struct {
    const char* what;
    std::vector<std::uint8_t> input;
    // What LiveLog is given. It is shorter than input where the zeros are dropped, and includes
    // them where something follows: after 4096 zero bytes, the bytes 01 02 03 make the zeros data,
    // and only those 3 bytes are left out. With nothing but zeros it is empty, and the output must
    // be what LiveLog gives for no data.
    std::vector<std::uint8_t> converted;  // the words converted, in the buffers recorded
    std::string says;                     // on standard error, after the name; empty: nothing
    std::vector<std::string> args;
    std::uint8_t format;
    std::size_t bufferSize;
  } cases[] = {
      {"a zero tail inside the last buffer", joined({data, zeros(4096)}), data, tail, {"-f", "single"},
       lfSingleSample, buffer},
      {"one zero word", joined({data, zeros(4)}), data,
       "the last 4 bytes, 1 zero word at the end (what a power cut can leave), were left out", {"-f", "all"},
       lfAllChannels, buffer},
      {"a zero tail over whole buffers, from a buffer's start",
       joined({std::vector<std::uint8_t>(data.begin(), data.begin() + buffer), zeros(3 * buffer + 8)}),
       std::vector<std::uint8_t>(data.begin(), data.begin() + buffer),
       "the last " + std::to_string(3 * buffer + 8) + " bytes, " + std::to_string((3 * buffer + 8) / 4) +
           " zero words at the end (what a power cut can leave), were left out",
       {"-f", "clear"}, lfClearAll, buffer},
      {"a zero tail, then part of a zero word", joined({data, zeros(4098)}), data,
       "the last 4098 bytes, 1024 zero words at the end (what a power cut can leave) and part of a word cut off "
       "after them, were left out",
       {"-f", "single"}, lfSingleSample, buffer},
      {"nothing but zeros", zeros(2 * buffer + 16), {},
       "the last " + std::to_string(2 * buffer + 16) + " bytes, " + std::to_string((2 * buffer + 16) / 4) +
           " zero words at the end (what a power cut can leave), were left out",
       {"-f", "all"}, lfAllChannels, buffer},
      // Zeros that something else follows are data, converted in the
      // buffers they came in: small ones, so All Channels rows break at
      // buffer ends among them.
      {"zeros, then part of a word not zero", joined({data, zeros(4096), {0x01, 0x02, 0x03}}),
       joined({data, zeros(4096)}), "the last 3 bytes, part of a word cut off at the end, were left out",
       {"-f", "all", "-b", "40"}, lfAllChannels, 40},
      {"zeros over buffers, then data", joined({data, zeros(3 * 40 + 12), more}), joined({data, zeros(3 * 40 + 12), more}),
       "", {"-f", "all", "-b", "40"}, lfAllChannels, 40},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = LiveLog(c.format, c.converted, c.bufferSize);
    // An empty says stands for an undamaged input: nothing on standard error and status 0.
    // Otherwise the program's name, the file and a line feed are put around it, and the status is
    // 3.
    const std::string message = c.says.empty() ? "" : "logconvert: \"zt Raw.bin\": " + c.says + "\n";
    for (const bool toStandardOutput : {false, true}) {
      const std::string output = "out" + std::to_string(++n);
      SCOPED_TRACE(toStandardOutput ? "standard output" : output);
      // Written anew for each run, replacing the input of the row before under the same name.
      WriteFile("zt Raw.bin", c.input);
      const Outcome r = Run(Args({"-o", toStandardOutput ? "-" : output, "zt Raw.bin"}, c.args));
      EXPECT_EQ(r.ExitCode, c.says.empty() ? 0 : 3);
      EXPECT_EQ(r.Err, message);
      if (toStandardOutput) {
        EXPECT_TRUE(SameBytes(r.Out, expected));
        EXPECT_EQ(Entries(), std::set<std::string>{"zt Raw.bin"});
      } else {
        EXPECT_EQ(r.Out, "");
        // Committed under its name, no temporary file left beside it.
        EXPECT_TRUE(SameBytes(ReadFile(output), expected));
        EXPECT_EQ(Entries(), (std::set<std::string>{"zt Raw.bin", output}));
        fs::remove(PathOf(output));
      }
    }
  }
}

TEST_F(logconvert, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* arg;
    // Only the beginning is fixed, so the help text can change freely. The version rows include
    // the line feed, so nothing may follow the version on its line.
    std::string startsWith;
  } cases[] = {
      {"--help", "Usage: logconvert "},
      {"-h", "Usage: logconvert "},
      {"--version", "logconvert " LOGCONVERT_VERSION "\n"},
      {"-V", "logconvert " LOGCONVERT_VERSION "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const Outcome r = Run({c.arg});
    EXPECT_EQ(r.ExitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // output begins with the text.
    EXPECT_EQ(r.Out.rfind(c.startsWith, 0), 0u) << r.Out;
    EXPECT_EQ(r.Err, "");
  }
  // No input was written, so the folder was empty before and must stay so.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(logconvert, TakesNamesBeyondAscii) {
  // Windows hands them over as UTF-16: the arguments, the folder and every
  // file call must carry them through unchanged.
  const auto data = BoardData(700, 12);
  // The characters are picked to need different handling: the micro sign is in Latin-1, the omega
  // is not, and the two Chinese characters take three bytes each in UTF-8. The escapes keep the
  // source itself in ASCII.
  const std::string input = "Messung \u00b5V \u03a9 \u6e2c\u5b9a Raw.bin";
  WriteFile(input, data);
  const std::string expected = LiveLog(format::lfAllChannels, data, kDefaultBufferSize);

  const Outcome derived = Run({"-f", "all", input});
  ASSERT_EQ(derived.ExitCode, 0) << derived.Err;
  // The derived name must keep everything before " Raw.bin" unchanged, so cutting off the ending
  // may not split or convert a character.
  EXPECT_TRUE(SameBytes(ReadFile("Messung \u00b5V \u03a9 \u6e2c\u5b9a All.csv"), expected));

  fs::create_directory(PathOf("\u00e9t\u00e9"));
  // Here the folder and the file name both go beyond ASCII, and the path comes from the command
  // line instead of being derived.
  const Outcome named = Run({"-f", "all", "-o", "\u00e9t\u00e9/sortie \u00e9.csv", input});
  ASSERT_EQ(named.ExitCode, 0) << named.Err;
  EXPECT_TRUE(SameBytes(ReadFile("\u00e9t\u00e9/sortie \u00e9.csv"), expected));
  // Reading the file back could succeed even if both sides garbled the name alike; the listing
  // shows the name that is really on disk.
  EXPECT_EQ(Entries("\u00e9t\u00e9"), std::set<std::string>{"sortie \u00e9.csv"});

  // An existing output is named in the message as it was given.
  const Outcome refused = Run({"-f", "all", input});
  // The output of the first run is still there, so the same command is now refused for want of
  // --force.
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("\"Messung \u00b5V \u03a9 \u6e2c\u5b9a All.csv\""), std::string::npos) << refused.Err;
}

}  // namespace
}  // namespace logconvert_testing
