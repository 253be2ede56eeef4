// The mapping the viewer reads files through: reads that stop short at a
// cut instead of faulting, and the identity that tells the open file from
// the one at its path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RecordingFiles.h"
#include "support/Sanitizers.h"
#include "platform/FileError.h"
#include "platform/MappedFile.h"
#include "support/ScratchDirectory.h"
#include "support/TestPlatform.h"

namespace {

namespace fs = std::filesystem;
using platform::MappedFile;
using viewer_test::WriteFile;

// Longer than each cut tried below, and with 4096-byte pages it spans 16 of them, so whole pages
// are left past even the 40000 cut.
constexpr std::size_t kSize = 64 * 1024;

// Bytes run from 1 to 251 and are never zero, so zeros filled in past a cut can't pass for file
// content. The i / 251 term shifts each run of 251 bytes by one: with seed 1, byte 0 is 8 and byte
// 251 is 9, so data read from the wrong offset shows up.
std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) % 251 + 1);
  return bytes;
}

// `count` must not exceed bytes.size(), as nothing here checks it.
std::string AsString(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  return {reinterpret_cast<const char*>(bytes.data()), count};
}

TEST(MappedFile, ReadsWhatIsMappedAndNoMore) {
  testing_support::ScratchDirectory scratch;
  const std::string bytes = Pattern(kSize);
  WriteFile("file", bytes);
  MappedFile file("file");
  EXPECT_EQ(file.CurrentSize(), kSize);
  // Opening maps nothing: until Remap is called, reads return 0 although the file has content.
  EXPECT_EQ(file.MappedSize(), 0u);
  std::vector<std::uint8_t> into(kSize + 100);
  EXPECT_EQ(file.Read(0, into), 0u);

  // Less than the file and not a multiple of 4096, so a read has to stop at the mapped size
  // itself, not at a page's end or the file's.
  file.Remap(10000);
  const struct {
    std::uint64_t Offset;
    std::size_t Size;
    // The lesser of Size and what is mapped from Offset on: 8000 bytes asked at 5000 give 10000 -
    // 5000 = 5000, and at 10000 nothing is left.
    std::size_t Want;
  } reads[] = {{0, 10, 10}, {9990, 10, 10}, {9990, 100, 10}, {10000, 1, 0}, {0, kSize, 10000}, {5000, 8000, 5000}};
  for (const auto& r : reads) {
    ASSERT_EQ(file.Read(r.Offset, std::span(into).first(r.Size)), r.Want) << r.Offset << "+" << r.Size;
    EXPECT_EQ(AsString(into, r.Want), bytes.substr(static_cast<std::size_t>(r.Offset), static_cast<std::size_t>(r.Want))) << r.Offset << "+" << r.Size;
  }
  file.Remap(0);
  EXPECT_EQ(file.Read(0, into), 0u);
}

// The file cut short beneath its mapping: touched in place, the pages past
// the cut would kill the process. Read returns what lies before the cut
// (and zeros, at most, for the rest of its last page) and nothing after.
TEST(MappedFile, ACutBeneathTheMappingReadsShortInsteadOfFaulting) {
  if (!testing_support::kMappedFilesCanBeCutOrReplaced) GTEST_SKIP() << testing_support::kMappedFilesStayWhole;
  if (testing_support::kThreadSanitizer) GTEST_SKIP() << testing_support::kNoGuardedReadsUnderThreadSanitizer;
  testing_support::ScratchDirectory scratch;
  const std::string bytes = Pattern(kSize);
  // With 4096-byte pages: an empty file, cuts inside a page, and one exactly on a page boundary,
  // where no partial page remains.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1000}, std::size_t{4096}, std::size_t{5000},
                                std::size_t{40000}}) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    WriteFile("file", bytes);
    MappedFile file("file");
    file.Remap(kSize);
    // Cut after Remap, so the mapping still spans kSize bytes while the file no longer does.
    fs::resize_file("file", cut);
    EXPECT_EQ(file.CurrentSize(), cut);

    // Filled with a non-zero byte, so zeros found past the cut were put there by Read and not left
    // from the vector.
    std::vector<std::uint8_t> into(kSize, 0xEE);
    const std::size_t got = file.Read(0, into);
    ASSERT_GE(got, cut);
    ASSERT_LT(got, kSize);
    EXPECT_EQ(AsString(into, cut), bytes.substr(0, cut));
    EXPECT_EQ(AsString(into, got).substr(cut), std::string(got - cut, '\0'));
    // Pages wholly past the cut, read alone and from their middle.
    EXPECT_EQ(file.Read(60000, std::span(into).first(100)), 0u);
    EXPECT_EQ(file.Read(kSize - 1, std::span(into).first(1)), 0u);
    // Grown back, the file reads again where it is mapped.
    WriteFile("file", bytes.substr(cut), std::ios::app);
    // No Remap in between: the mapping made before the cut serves again, and an earlier short read
    // must not keep later ones from succeeding.
    ASSERT_EQ(file.Read(0, into), kSize);
    EXPECT_EQ(AsString(into, kSize), bytes);
  }
}

TEST(MappedFile, IdentityTellsTheOpenFileFromTheOneAtItsPath) {
  if (!testing_support::kMappedFilesCanBeCutOrReplaced) GTEST_SKIP() << testing_support::kMappedFilesStayWhole;
  testing_support::ScratchDirectory scratch;
  const struct {
    const char* Name;
    void (*Change)();
    bool Exists;
    // Looked at only when Exists is true.
    bool Same;
  } cases[] = {
      {"untouched", [] {}, true, true},
      {"appended to", [] { WriteFile("file", "more", std::ios::app); }, true, true},
      {"cut short", [] { fs::resize_file("file", 10); }, true, true},
      {"written anew in place", [] { WriteFile("file", Pattern(500, 2)); }, true, true},
      {"renamed over",
       [] {
         WriteFile("other", Pattern(100, 3));
         fs::rename("other", "file");
       },
       true, false},
      {"deleted and made anew",
       [] {
         // The old file is still held open here, so the system can't give its identity to the new
         // one.
         fs::remove("file");
         WriteFile("file", Pattern(100, 3));
       },
       true, false},
      {"deleted", [] { fs::remove("file"); }, false, false},
      {"renamed away", [] { fs::rename("file", "elsewhere"); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove("elsewhere");
    WriteFile("file", Pattern(100));
    // Opened before the change and kept open through it, so its identity stays that of the first
    // file whatever the path leads to later.
    const MappedFile file("file");
    ASSERT_EQ(platform::IdentityAt("file"), file.Identity());
    c.Change();
    const std::optional<platform::FileIdentity> now = platform::IdentityAt("file");
    ASSERT_EQ(now.has_value(), c.Exists);
    if (now) {
      EXPECT_EQ(*now == file.Identity(), c.Same);
    }
  }
  EXPECT_EQ(platform::IdentityAt("no such folder/file"), std::nullopt);
}

TEST(MappedFile, SaysWhyAFileCannotBeOpened) {
  testing_support::ScratchDirectory scratch;
  fs::create_directory("folder");
  const struct {
    const char* Path;
    const char* Says;
  } cases[] = {{"missing", "Cannot open \"missing\": "}, {"folder", "\"folder\" is not a regular file."}};
  for (const auto& c : cases) {
    try {
      MappedFile file(c.Path);
      ADD_FAILURE() << c.Path << " opened";
    } catch (const platform::FileError& error) {
      // Only a part of the message is looked for, as the text after "missing" is left open.
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
      EXPECT_NE(error.Code(), 0u);
    }
  }
}

}  // namespace
