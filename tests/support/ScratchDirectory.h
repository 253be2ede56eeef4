#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace testing_support {

// A fresh, empty folder made the current directory for the lifetime of the
// object (log files are created in the current directory); the previous
// one is restored and the folder removed afterwards.
//
// It is made in the system's temporary folder unless that is kept in memory
// only (a tmpfs /tmp, as on some distributions), where every run would tell
// so in its run log; then in the current folder (the test's build folder).
// A test that wants such a file system names the folder to make it in.
class ScratchDirectory {
 public:
  ScratchDirectory() : ScratchDirectory(OnDisk()) {}

  // Made in `parent`, whatever it is on.
  explicit ScratchDirectory(const std::filesystem::path& parent) : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("no scratch folder could be made");
      const auto candidate = parent / ("logger-test." + std::to_string(names()));
      // Made only if it did not exist: the folder is this object's alone.
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // The files here but the run records beside log files (Records()).
  static std::vector<std::filesystem::path> Files() { return Listed(false); }
  static std::vector<std::filesystem::path> Records() { return Listed(true); }

  static void RemoveFiles() {
    for (const auto& file : Listed(false)) std::filesystem::remove_all(file);
    for (const auto& file : Listed(true)) std::filesystem::remove_all(file);
  }

  static std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The contents of the one file in the folder, or a note of how many there are.
  static std::string OnlyFileContents() {
    const auto files = Files();
    if (files.size() != 1) {
      // Appended piece by piece: "<" + std::string trips GCC 12's -Wrestrict
      // at -O3 (a false alarm) in the Release build for Windows.
      std::string note = "<";
      note += std::to_string(files.size());
      note += " files>";
      return note;
    }
    return Contents(files[0]);
  }

 private:
  static std::vector<std::filesystem::path> Listed(bool records) {
    std::vector<std::filesystem::path> listed;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename().string().ends_with(".run.jsonl") == records) listed.push_back(entry.path());
    }
    return listed;
  }

  static std::filesystem::path OnDisk() {
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    if (platform::DefaultEnv().MemoryFileSystemOf(temporary.string()).empty()) return temporary;
    return std::filesystem::current_path();
  }

  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace testing_support
