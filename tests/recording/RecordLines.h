#pragma once

// Lines of a run record for the readers' tests, built member by member
// from the record's own field names, so that a test changes one field of
// a good line and sees what the reader makes of it.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/RunRecordFields.h"

namespace recording_test {

namespace rec = format::record;

inline std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

inline std::string NumberJson(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// One line: its members in order, each value as JSON text.
class RecordText {
 public:
  RecordText(std::string_view event, double mono) {
    Text(rec::kEvent, event);
    Set(rec::kUtc, Quoted("2024-01-02T02:04:05.123456Z"));
    Number(rec::kMono, mono);
  }

  // Sets `key` to the JSON text `json`, in its place or at the end.
  RecordText& Set(std::string_view key, std::string json) {
    for (auto& member : members_) {
      if (member.first == key) {
        member.second = std::move(json);
        return *this;
      }
    }
    members_.emplace_back(key, std::move(json));
    return *this;
  }
  RecordText& Text(std::string_view key, std::string_view text) { return Set(key, Quoted(text)); }
  RecordText& Number(std::string_view key, double value) { return Set(key, NumberJson(value)); }
  RecordText& Drop(std::string_view key) {
    std::erase_if(members_, [&](const auto& member) { return member.first == key; });
    return *this;
  }

  // The line, '\n' included.
  std::string Line() const {
    std::string out = "{";
    for (const auto& [key, json] : members_) {
      if (out.size() > 1) out += ',';
      out += Quoted(key) + ':' + json;
    }
    return out + "}\n";
  }
  operator std::string() const { return Line(); }

 private:
  std::vector<std::pair<std::string, std::string>> members_;
};

// The start of a run logged to `logFile`: 4 differential channels at
// ±5V, 100000 words/s in Raw, buffers of 30720 bytes.
inline RecordText StartText(std::string_view logFile = "run.bin") {
  RecordText line(rec::kStart, 0);
  line.Number(rec::kRecordVersion, rec::kVersion)
      .Text(rec::kProgram, "logger")
      .Text(rec::kProgramVersion, "1.2.3")
      .Text(rec::kLogFile, logFile)
      .Number(rec::kBoardIndex, 1)
      .Text(rec::kBoardName, "Board 1 (sim)")
      .Number(rec::kRangeIndex, 1)
      .Text(rec::kRange, "\u00B15V")
      .Number(rec::kFullScaleVolts, 5)
      .Set(rec::kDifferential, "true")
      .Number(rec::kChannelsTyped, 4)
      .Number(rec::kScanChannels, 4)
      .Text(rec::kRateTyped, "100000")
      .Number(rec::kWordRate, 100000)
      .Number(rec::kFormatCode, 1)
      .Text(rec::kFormat, "Raw")
      .Number(rec::kBufferBytes, 30720)
      .Number(rec::kBufferSeconds, 0.0768)
      .Text(rec::kLocalStart, "2024-01-02T03:04:05.123456+01:00");
  return line;
}

inline RecordText LogText(double mono, std::string_view text) {
  RecordText line(rec::kLog, mono);
  line.Text(rec::kText, text);
  return line;
}

// Words handed, written and durable alike; the last buffer at `mono` less
// a tenth, with `words` too.
inline RecordText ProgressText(double mono, std::uint64_t words) {
  RecordText line(rec::kProgress, mono);
  const auto count = [](std::uint64_t n) { return std::to_string(n); };
  line.Set(rec::kWordsHanded, count(words))
      .Set(rec::kWordsWritten, count(words))
      .Set(rec::kWordsDurable, count(words))
      .Number(rec::kLastBufferMono, mono - 0.1)
      .Set(rec::kWordsAtLastBuffer, count(words))
      .Number(rec::kMaxBacklog, 2);
  return line;
}

inline RecordText NoticeText(std::string_view event, double mono, std::string_view text, std::string_view cause) {
  RecordText line(event, mono);
  line.Text(rec::kText, text).Text(rec::kCause, cause);
  return line;
}

inline RecordText EndText(double mono, std::uint64_t words) {
  RecordText line(rec::kEnd, mono);
  line.Text(rec::kHow, rec::kHowStop)
      .Set(rec::kWordsReceived, std::to_string(words))
      .Set(rec::kWordsWritten, std::to_string(words))
      .Number(rec::kBuffers, 3)
      .Set(rec::kDurable, "true")
      .Text(rec::kLocalEnd, "2024-01-02T03:04:09.000001+01:00")
      .Text(rec::kUtcEnd, "2024-01-02T02:04:09.000001Z");
  return line;
}

}  // namespace recording_test
