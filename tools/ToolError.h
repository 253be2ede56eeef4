#pragma once

#include <stdexcept>
#include <string>

namespace logconvert {

// The command line is wrong: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be read, written or put in place: exit status 1.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The recording holds no scan to export: exit status 3.
class NothingToExport : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `name` in double quotes, for messages.
inline std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace logconvert
