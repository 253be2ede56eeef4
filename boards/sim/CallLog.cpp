/*
 * Appends each formatted call to one string, closed by a newline, and cuts that string back into
 * lines on demand; once the capacity is reached, further calls are counted but not kept.
 */
#include "sim/CallLog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace sim {

void CallLog::Add(const char* format, ...) {
  if (!enabled_) return;
  if (entries_ >= capacity_) {
    ++dropped_;
    return;
  }
  std::array<char, 512> line;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line.data(), line.size(), format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length of the whole text, even when it did not fit: an entry of 600
  // characters is cut to 511.
  text_.append(line.data(), std::min(static_cast<std::size_t>(n), line.size() - 1));
  text_.push_back('\n');
  ++entries_;
}

std::vector<std::string> CallLog::Entries() const {
  std::vector<std::string> entries;
  entries.reserve(entries_);
  std::size_t begin = 0;
  for (std::size_t end = text_.find('\n'); end != std::string::npos; end = text_.find('\n', begin)) {
    entries.emplace_back(text_, begin, end - begin);
    begin = end + 1;
  }
  return entries;
}

// The capacity and the enabled switch stay as they are.
void CallLog::Clear() {
  text_.clear();
  entries_ = 0;
  dropped_ = 0;
}

std::string FormatRate(double value) {
  // Fixed notation keeps "10000000" readable; 400 characters hold any double.
  std::array<char, 400> text;
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return std::string(text.data(), result.ptr);
}

}  // namespace sim
