// The file a reader of recordings reads at offsets: reads that stop short
// at a cut and read on once the file grows back, and the identity that
// tells the open file from the one at its path.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/FileError.h"
#include "support/ScratchDirectory.h"
#include "support/TestPlatform.h"

namespace {

namespace fs = std::filesystem;

// Writes patterned files, opens them through the default Env and compares each read with the
// matching slice of the pattern it kept in memory. The read tests keep one handle open throughout,
// so a result reflects the file as it is at that call. The identity test holds the handle while
// the path changes beneath it, then asks the path again. The last test checks the error thrown
// when opening fails.
constexpr std::size_t kSize = 64 * 1024;

// Values run from 1 to 251, so a zero-filled stretch never passes for file content. Each run of
// 251 bytes is the one before it raised by one, wrapping after 251: with seed 1, byte 0 is 8 and
// byte 251 is 9. A read from a slightly wrong offset therefore shows.
std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) % 251 + 1);
  return bytes;
}

// The default empties an existing file and rewrites it in place; std::ios::app keeps what is there
// and adds to the end. The stream closes on return, so the bytes are there for the next call.
void WriteFile(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream out(path, std::ios::binary | mode);
  out << bytes;
}

// count must not exceed bytes.size(); the callers pass a read count, as the buffer's tail holds
// leftovers.
std::string AsString(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  return {reinterpret_cast<const char*>(bytes.data()), count};
}

std::unique_ptr<platform::RandomAccessFile> Open(const std::string& path) {
  return platform::DefaultEnv().OpenRandomAccess(path);
}

TEST(RandomAccessFile, ReadsAtAnyOffsetAsMuchAsTheFileHolds) {
  testing_support::ScratchDirectory scratch;
  const std::string bytes = Pattern(kSize);
  WriteFile("file", bytes);
  const auto file = Open("file");
  EXPECT_EQ(file->Size(), kSize);
  std::vector<std::uint8_t> into(kSize + 100);
  // Requests crossing the end are cut to what is left: 100 bytes at 65526 give 10. Starting at the
  // end or past it gives 0, not an error.
  const struct {
    std::uint64_t Offset;
    std::size_t Size;
    std::size_t Want;
  } reads[] = {{0, 10, 10}, {kSize - 10, 10, 10}, {kSize - 10, 100, 10}, {kSize, 1, 0},
               {0, kSize + 100, kSize}, {5000, 8000, 8000}, {kSize * 2, 10, 0}};
  for (const auto& r : reads) {
    ASSERT_EQ(file->ReadAt(r.Offset, std::span(into).first(r.Size)), r.Want) << r.Offset << "+" << r.Size;
    // substr throws when its start lies past the end, so the offset 131072 is clamped to 65536,
    // where it yields an empty string.
    EXPECT_EQ(AsString(into, r.Want), bytes.substr(static_cast<std::size_t>(std::min<std::uint64_t>(r.Offset, kSize)), r.Want))
        << r.Offset << "+" << r.Size;
  }
}

// Past the cache the same bytes come, or none where the system cannot
// read that way (the caller then reads through the cache).
TEST(RandomAccessFile, ReadsPastTheCacheTheSameBytesOrNone) {
  testing_support::ScratchDirectory scratch;
  const std::string bytes = Pattern(kSize + 1000);
  WriteFile("file", bytes);
  const auto file = Open("file");
  constexpr std::size_t kAlign = platform::RandomAccessFile::kUncachedAlignment;
  // The file ends 1000 bytes after kSize, so the last two reads run over an end that is no
  // multiple of 4096.
  const struct {
    std::uint64_t Offset;
    std::size_t Size;
    std::size_t Want;
  } reads[] = {{0, 4096, 4096}, {kAlign, 100, 100}, {kSize, 4096, 1000}, {kSize - kAlign, 8192, kAlign + 1000}};
  std::vector<std::uint8_t> into(8192);
  for (const auto& r : reads) {
    const std::size_t got = file->ReadAtUncached(r.Offset, std::span(into).first(r.Size));
    // Zero is the only excuse accepted: a read that returns anything must return the full count
    // wanted.
    if (got == 0) continue;
    ASSERT_EQ(got, r.Want) << r.Offset << "+" << r.Size;
    EXPECT_EQ(AsString(into, got), bytes.substr(static_cast<std::size_t>(r.Offset), got)) << r.Offset << "+" << r.Size;
  }
  // An offset off the alignment gives 0 whatever the system supports.
  EXPECT_EQ(file->ReadAtUncached(1, std::span(into).first(10)), 0u);
}

// The file cut short beneath its reader: what lies before the cut reads,
// nothing after it, and once grown back it reads whole again.
TEST(RandomAccessFile, ACutBeneathTheReaderReadsShort) {
  testing_support::ScratchDirectory scratch;
  const std::string bytes = Pattern(kSize);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1000}, std::size_t{4096}, std::size_t{5000},
                                std::size_t{40000}}) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    WriteFile("file", bytes);
    const auto file = Open("file");
    fs::resize_file("file", cut);
    EXPECT_EQ(file->Size(), cut);

    std::vector<std::uint8_t> into(kSize, 0xEE);
    ASSERT_EQ(file->ReadAt(0, into), cut);
    EXPECT_EQ(AsString(into, cut), bytes.substr(0, cut));
    // 60000 lies past the largest cut, 40000, so this read finds nothing in every round.
    EXPECT_EQ(file->ReadAt(60000, std::span(into).first(100)), 0u);
    EXPECT_EQ(file->ReadAt(kSize - 1, std::span(into).first(1)), 0u);
    // Grown back, the file reads again.
    WriteFile("file", bytes.substr(cut), std::ios::app);
    ASSERT_EQ(file->ReadAt(0, into), kSize);
    EXPECT_EQ(AsString(into, kSize), bytes);
  }
}

TEST(RandomAccessFile, IdentityTellsTheOpenFileFromTheOneAtItsPath) {
  if (!testing_support::kOpenRecordingsCanBeReplaced) GTEST_SKIP() << testing_support::kOpenRecordingsStay;
  testing_support::ScratchDirectory scratch;
  const struct {
    const char* Name;
    void (*Change)();
    bool Exists;
    // Compared only where Exists is true.
    bool Same;
  } cases[] = {
      {"untouched", [] {}, true, true},
      {"appended to", [] { WriteFile("file", "more", std::ios::app); }, true, true},
      {"cut short", [] { fs::resize_file("file", 10); }, true, true},
      {"written anew in place", [] { WriteFile("file", Pattern(500, 2)); }, true, true},
      {"renamed over",
       [] {
         // As long as the file it replaces, 100 bytes, so size alone could not tell them apart.
         WriteFile("other", Pattern(100, 3));
         fs::rename("other", "file");
       },
       true, false},
      {"deleted and made anew",
       [] {
         fs::remove("file");
         WriteFile("file", Pattern(100, 3));
       },
       true, false},
      {"deleted", [] { fs::remove("file"); }, false, false},
      {"renamed away", [] { fs::rename("file", "elsewhere"); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Left by the "renamed away" case; removing a missing file is no error.
    fs::remove("elsewhere");
    WriteFile("file", Pattern(100));
    std::optional<platform::FileIdentity> now;
    {
      // Held open across the change: on POSIX systems this keeps the deleted file's inode from
      // being reused by the new one, which could otherwise look the same.
      const auto file = Open("file");
      ASSERT_EQ(platform::IdentityAt("file"), file->Identity());
      c.Change();
      now = platform::IdentityAt("file");
      ASSERT_EQ(now.has_value(), c.Exists);
      if (now) {
        EXPECT_EQ(*now == file->Identity(), c.Same);
      }
    }
  }
  EXPECT_EQ(platform::IdentityAt("no such folder/file"), std::nullopt);
}

// A rewrite in place keeps the identity and the size; the file's
// modification time tells it, both through the open file and by its name.
// The times are set, not waited for, so a coarse clock cannot hide them.
TEST(RandomAccessFile, TimesTellARewriteInPlaceAtTheSameSize) {
  testing_support::ScratchDirectory scratch;
  WriteFile("file", Pattern(500));
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time("file", then);
  const auto file = Open("file");
  const platform::FileTimes before = file->Times();
  EXPECT_NE(before.Modified, 0);
  EXPECT_EQ(platform::FactsOf("file").Times, before);
  EXPECT_EQ(file->Times(), before) << "nothing changed";

  WriteFile("file", Pattern(500, 2), std::ios::in | std::ios::out);
  fs::last_write_time("file", then + std::chrono::minutes(1));
  const platform::FileTimes after = file->Times();
  EXPECT_EQ(after.Modified - before.Modified, std::int64_t{60} * 1000000000);
  EXPECT_EQ(platform::FactsOf("file").Times.Modified, after.Modified);
  EXPECT_EQ(file->Size(), 500u);
}

// The logger's writer holds its file until it closes it, and a reader can
// tell; a file written by anything else is held by nothing.
TEST(RandomAccessFile, TellsWhetherAWriterHoldsTheFile) {
  testing_support::ScratchDirectory scratch;
  auto writer = platform::DefaultEnv().CreateNew("log");
  ASSERT_NE(writer, nullptr);
  const std::string bytes = Pattern(1000);
  writer->Append(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const auto file = Open("log");
  EXPECT_TRUE(file->HeldByWriter());
  EXPECT_TRUE(file->HeldByWriter());
  writer->Close();
  writer.reset();
  EXPECT_FALSE(file->HeldByWriter());
  EXPECT_FALSE(Open("log")->HeldByWriter());
  WriteFile("plain", bytes);
  EXPECT_FALSE(Open("plain")->HeldByWriter());
}

TEST(RandomAccessFile, SaysWhyAFileCannotBeOpened) {
  testing_support::ScratchDirectory scratch;
  fs::create_directory("folder");
  const struct {
    const char* Path;
    const char* Says;
  } cases[] = {{"missing", "Cannot open \"missing\": "}, {"folder", "\"folder\" is not a regular file."}};
  for (const auto& c : cases) {
    try {
      const auto file = Open(c.Path);
      ADD_FAILURE() << c.Path << " opened";
    } catch (const platform::FileError& error) {
      // Only the fixed part is matched, since the system's reason follows it for the missing file.
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
      EXPECT_NE(error.Code(), 0u);
    }
  }
}

}  // namespace
