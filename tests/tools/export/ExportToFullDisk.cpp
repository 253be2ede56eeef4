// Exports a made-up grid of 8 channels to "out.h5" in a folder, as a child
// of Hdf5FullDiskTest, which runs it inside a small tmpfs mounted for it
// alone. Prints "exporting", then "written" or "error: <message>" and the
// folder's entries left afterwards ("left: <name>"). Exit 0 when written,
// 3 when the export failed as a full disk makes it fail.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "SyntheticGrid.h"
#include "export/Hdf5Export.h"
#include "platform/Env.h"
#include "platform/FileError.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: export_to_full_disk FOLDER SCANS\n";
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  export_testing::SyntheticGrid grid;
  grid.Settings.Channels = 8;
  grid.Settings.WordRate = 100'000;
  grid.Settings.Range = "±5V";
  grid.Settings.FullScaleVolts = 5;
  grid.Settings.SourceFile = "in Raw.bin";
  grid.Scans = std::stoull(argv[2]);
  grid.BlockScans = 4096;
  std::cout << "exporting" << std::endl;
  int status = 0;
  try {
    const std::unique_ptr<platform::OutputFile> out = platform::DefaultEnv().CreateOutput("out.h5", false);
    const std::unique_ptr<recording::GridSink> sink = logconvert::MakeHdf5Export(*out, grid.Settings, false);
    grid.FeedTo(*sink);
    out->Commit();
    std::cout << "written\n";
  } catch (const platform::FileError& e) {
    std::cout << "error: " << e.what() << "\n";
    status = 3;
  }
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::cout << "left: " << entry.path().filename().string() << "\n";
  }
  return status;
}
