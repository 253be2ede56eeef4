// logconvert's cases that only Windows has: standard output's line ends,
// the NUL device as the output, replacing a file by Windows' rules, and an
// input still being written refused at its open.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LogconvertFixture.h"
#include "platform/Env.h"

namespace logconvert_testing {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A file held open by another program, as a viewer or editor would.
class OpenElsewhere {
 public:
  OpenElsewhere(const fs::path& path, DWORD share)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OpenElsewhere() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  OpenElsewhere(const OpenElsewhere&) = delete;
  OpenElsewhere& operator=(const OpenElsewhere&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  // What the holder reads from the start of its file.
  std::string Contents() const {
    ::SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    std::string text(4096, '\0');
    DWORD got = 0;
    ::ReadFile(handle_, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    text.resize(got);
    return text;
  }

 private:
  HANDLE handle_;
};

TEST_F(logconvert, StandardOutputKeepsCrLfLineEnds) {
  // Text mode would write each CR LF as CR CR LF.
  const auto data = BoardData(3000, 13);
  WriteFile("in Raw.bin", data);
  const struct {
    const char* name;
    std::uint8_t code;
  } formats[] = {{"single", format::lfSingleSample}, {"all", format::lfAllChannels}, {"clear", format::lfClearAll}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const Outcome r = Run({"-f", f.name, "-o", "-", "in Raw.bin"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(SameBytes(r.Out, LiveLog(f.code, data, kDefaultBufferSize)));
    EXPECT_GT(Count(r.Out, "\r\n"), 100u);
    EXPECT_EQ(Count(r.Out, "\r\r"), 0u);
    EXPECT_EQ(Count(r.Out, "\n"), Count(r.Out, "\r\n"));
  }
  // The help's lines end as written, in LF alone.
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(Count(help.Out, "\r"), 0u);
  EXPECT_GT(Count(help.Out, "\n"), 10u);
}

TEST_F(logconvert, WritesToNulInPlace) {
  WriteFile("in Raw.bin", BoardData(3000, 14));
  // Like -o -, a device needs no --force, and with it is still not replaced.
  const std::vector<std::string> cases[] = {
      {"-o", "NUL"}, {"-o", "nul", "--force"}, {"-o", "\\\\.\\NUL"}, {"--force", "-o", "\\\\.\\nul"}};
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const Outcome r = Run(Args({"-f", "all", "in Raw.bin"}, c));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Entries(), std::set<std::string>{"in Raw.bin"});
  }
}

TEST_F(logconvert, ReplacesAnExistingOutputWhole) {
  const auto data = BoardData(400, 15);
  WriteFile("in Raw.bin", data);
  const std::string expected = LiveLog(format::lfSingleSample, data, kDefaultBufferSize);
  const std::set<std::string> files{"in Raw.bin", "in Single.csv"};
  // Named as given and by its full path, backslashes and drive letter.
  for (const std::string& output : {std::string("in Single.csv"), Utf8Name(PathOf("in Single.csv"))}) {
    SCOPED_TRACE(output);
    WriteFile("in Single.csv", std::string("old contents"));
    const Outcome r = Run({"-f", "single", "--force", "-o", output, "in Raw.bin"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(SameBytes(ReadFile("in Single.csv"), expected));
    EXPECT_EQ(Entries(), files);
  }

  // Held open by a program that does not share deletion, the file cannot be
  // replaced (Linux has no such lock): it stays as it was, and no temporary
  // file is left beside it.
  WriteFile("in Single.csv", std::string("held contents"));
  {
    const OpenElsewhere holder(PathOf("in Single.csv"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(holder.IsOpen());
    const Outcome r = Run({"-f", "single", "--force", "in Raw.bin"});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    ExpectOneLineError(r);
    EXPECT_NE(r.Err.find("cannot replace \"in Single.csv\": "), std::string::npos) << r.Err;
    EXPECT_EQ(Entries(), files);
    EXPECT_EQ(holder.Contents(), "held contents");
  }
  EXPECT_EQ(ReadFile("in Single.csv"), "held contents");
}

TEST_F(logconvert, RefusesAnInputStillBeingWrittenAtItsOpen) {
  // Created and held as the logger holds its log file during a run.
  const auto data = BoardData(3000, 16);
  std::unique_ptr<platform::WritableFile> writer = platform::DefaultEnv().CreateNew(Utf8Name(PathOf("in Raw.bin")));
  ASSERT_NE(writer, nullptr);
  writer->Append(data);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-f", "all", "in Raw.bin"},
                                               std::vector<std::string>{"--check", "in Raw.bin"}}) {
    SCOPED_TRACE(args.front());
    const Outcome r = Run(args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err,
              "logconvert: cannot open \"in Raw.bin\": it is being written by another program; read it once that "
              "program has closed it\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"in Raw.bin"});
  }
  // Closed, it converts.
  writer->Close();
  const Outcome r = Run({"-f", "all", "in Raw.bin"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(SameBytes(ReadFile("in All.csv"), LiveLog(format::lfAllChannels, data, kDefaultBufferSize)));
}

}  // namespace
}  // namespace logconvert_testing
