#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The calls made into the library, kept as one block of text so that a long
// run costs a few tens of bytes per call, up to a fixed number of entries.
class CallLog {
 public:
  explicit CallLog(std::size_t capacity) : capacity_(capacity) {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // printf-style; does nothing when disabled.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::vector<std::string> Entries() const;
  std::uint64_t Dropped() const { return dropped_; }
  void Clear();

 private:
  std::size_t capacity_;
  bool enabled_ = true;
  std::string text_;  // entries, each ended by '\n'
  std::size_t entries_ = 0;
  std::uint64_t dropped_ = 0;
};

// Shortest decimal text that reads back as `value` ("100000", "0.5", "inf").
std::string FormatRate(double value);

}  // namespace sim
