// A FIFO given to the viewer: its open must not wait for a writer that
// never comes, and the answer must say what is wrong.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/Env.h"
#include "support/ScratchDirectory.h"
#include "recording/Recording.h"
#include "recording/RecordingError.h"

namespace {

TEST(Recording, RefusesAFifoWithoutWaitingForAWriter) {
  testing_support::ScratchDirectory scratch;
  const std::string path = (scratch.Path() / "live Raw.bin").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  try {
    recording::Recording recording(platform::DefaultEnv(), path);
    ADD_FAILURE() << "a FIFO was opened as a recording";
  } catch (const recording::RecordingError& error) {
    EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
  }
}

}  // namespace
