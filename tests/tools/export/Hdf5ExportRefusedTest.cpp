#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ToolError.h"
#include "export/Hdf5Export.h"
#include "platform/Env.h"
#include "support/ScratchDirectory.h"

namespace {

// The Windows build has no HDF5 library: the form is refused as a wrong
// command line is (exit 2), saying why, before anything is written.
TEST(Hdf5ExportRefused, TheWindowsBuildRefusesTheFormSayingWhy) {
  testing_support::ScratchDirectory scratch;
  const std::unique_ptr<platform::OutputFile> out = platform::DefaultEnv().CreateOutput("out.h5", false);
  recording::GridSettings settings;
  settings.Channels = 1;
  try {
    logconvert::MakeHdf5Export(*out, settings, false);
    FAIL() << "the HDF5 export was made";
  } catch (const logconvert::UsageError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("-f hdf5 is not available in the Windows build", 0), 0u) << e.what();
  }
}

}  // namespace
