#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace testing_support {

// A run record's lines as a test looks at them: by the raw text of a
// member's value, without a JSON reader of its own to trust.
struct RecordLines {
  explicit RecordLines(const std::filesystem::path& path) {
    const std::string text = ScratchDirectory::Contents(path);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      Lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
  }

  // The value of `key` as the line writes it ("\"stop\"", "7680", "null");
  // empty when the line has none. Values hold no ',' or '}' but in strings.
  static std::string Field(const std::string& line, const std::string& key) {
    const std::string quoted = "\"" + key + "\":";
    const auto at = line.find(quoted);
    if (at == std::string::npos) return {};
    const std::size_t from = at + quoted.size();
    std::size_t end = from;
    if (end < line.size() && line[end] == '"') {
      for (++end; end < line.size() && line[end] != '"'; ++end) {
        if (line[end] == '\\') ++end;
      }
      ++end;
    } else {
      end = line.find_first_of(",}", from);
    }
    return line.substr(from, end - from);
  }
  static std::string Event(const std::string& line) {
    const std::string event = Field(line, "event");
    return event.size() >= 2 ? event.substr(1, event.size() - 2) : event;
  }

  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const std::string& line : Lines) events.push_back(Event(line));
    return events;
  }
  std::size_t Count(const std::string& event) const {
    const std::vector<std::string> events = Events();
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
  }
  // The last line of `event`; empty when there is none.
  std::string Last(const std::string& event) const {
    for (auto line = Lines.rbegin(); line != Lines.rend(); ++line) {
      if (Event(*line) == event) return *line;
    }
    return {};
  }

  std::vector<std::string> Lines;
};

}  // namespace testing_support
