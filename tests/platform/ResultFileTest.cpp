#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "support/ScratchDirectory.h"

namespace {

using testing_support::ScratchDirectory;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A header patched once the sizes are known: the positioned write goes over
// what is there, and appends still go to the end.
TEST(ResultFile, APositionedWriteGoesOverWhatIsThereAndAppendsGoOnAtTheEnd) {
  ScratchDirectory scratch;
  std::unique_ptr<platform::OutputFile> out = platform::DefaultEnv().CreateOutput("out.bin", false);
  ASSERT_TRUE(out->Seekable());
  const std::string working = out->WorkingPath();
  EXPECT_FALSE(working.empty());
  EXPECT_NE(std::filesystem::path(working).filename(), "out.bin");
  out->Write(Bytes("abcdef"));
  out->WriteAt(1, Bytes("XY"));
  out->Write(Bytes("gh"));
  out->WriteAt(7, Bytes("H"));
  EXPECT_FALSE(std::filesystem::exists("out.bin"));  // appears when complete
  out->Commit();
  EXPECT_EQ(ScratchDirectory::Contents("out.bin"), "aXYdefgH");
  EXPECT_FALSE(std::filesystem::exists(working));
}

#if !LOGGER_TESTS_ON_WINDOWS
// A device written in place has no place to go back to.
TEST(ResultFile, ADeviceWrittenInPlaceIsNotSeekable) {
  std::unique_ptr<platform::OutputFile> out = platform::DefaultEnv().CreateOutput("/dev/null", false);
  EXPECT_FALSE(out->Seekable());
  EXPECT_TRUE(out->WorkingPath().empty());
  EXPECT_THROW(out->WriteAt(0, Bytes("x")), std::logic_error);
  out->Write(Bytes("x"));
  out->Commit();
}
#endif

}  // namespace
