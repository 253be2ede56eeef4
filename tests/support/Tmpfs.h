#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support {

// A small tmpfs mounted at `where` and made the current directory while the
// object lives (a full disk, a read-only one). Mounting needs the rights to
// do so; Mounted() tells whether it worked.
class Tmpfs {
 public:
  Tmpfs(const std::filesystem::path& where, const char* options) : where_(where) {
    std::filesystem::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options) == 0;
    error_ = errno;
    if (mounted_) std::filesystem::current_path(where_);
  }
  ~Tmpfs() {
    if (!mounted_) return;
    std::error_code ignored;
    std::filesystem::current_path(where_.parent_path(), ignored);
    ::umount(where_.c_str());
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  std::string Error() const { return std::strerror(error_); }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  int error_ = 0;
};

}  // namespace testing_support
