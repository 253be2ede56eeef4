#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace logging {

// One line of the run record as it is built: a flat JSON object, its
// members in the order added, ended by '\n' once Text() is taken. Numbers
// are written locale-free in their shortest exact form; a number that is
// not finite is written as null, as JSON has none.
class RecordLine {
 public:
  // A line of `event` said `mono` seconds after Go, at `utc` (ISO 8601).
  RecordLine(std::string_view event, std::string_view utc, double mono);

  RecordLine& Add(std::string_view key, std::string_view text);
  RecordLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  RecordLine& Add(std::string_view key, const std::string& text) { return Add(key, std::string_view(text)); }
  RecordLine& Add(std::string_view key, double number);
  RecordLine& Add(std::string_view key, std::int64_t number);
  RecordLine& Add(std::string_view key, std::uint64_t number);
  RecordLine& Add(std::string_view key, std::uint32_t number) { return Add(key, std::uint64_t{number}); }
  RecordLine& Add(std::string_view key, std::int32_t number) { return Add(key, std::int64_t{number}); }
  RecordLine& Add(std::string_view key, bool value);
  RecordLine& AddNull(std::string_view key);

  // The line, '\n' included; the builder is spent.
  std::string Text();

 private:
  void Key(std::string_view key);
  void Quoted(std::string_view text);

  std::string text_;
};

}  // namespace logging
