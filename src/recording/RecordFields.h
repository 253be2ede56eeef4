#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "recording/RecordLine.h"
#include "recording/RecordTime.h"
#include "recording/RunRecord.h"

namespace recording {

// The fields of one parsed record line, each taken as its type and checked
// against its range. The first field that fails is kept, with why, and
// every later one read as its default: the caller reads all the fields of
// a line, then sets the line aside unless Good().
class RecordFields {
 public:
  explicit RecordFields(const RecordLine& line) : line_(line) {}

  std::string Text(std::string_view key);
  // A whole number from `low` to `high`.
  std::int64_t Whole(std::string_view key, std::int64_t low, std::int64_t high);
  // A whole number, 0 or more.
  std::uint64_t Count(std::string_view key);
  // Any number; one above 0; one of 0 or more, or null.
  double Number(std::string_view key);
  double Positive(std::string_view key);
  std::optional<double> PositiveOrNull(std::string_view key);
  std::optional<double> NotNegativeOrNull(std::string_view key);
  bool Flag(std::string_view key);
  UtcTime Utc(std::string_view key);
  ZonedTime Zoned(std::string_view key);
  // One of `names`, as the one of them it is (a view of the caller's).
  std::string_view OneOf(std::string_view key, std::span<const std::string_view> names);
  // Every line's `utc` and `mono` (0 or more).
  RecordStamp Stamp();

  // Fails `key` for a rule between fields, unless a field failed before.
  void Refuse(std::string_view key, std::string why);

  bool Good() const { return field_.empty(); }
  // The first field that failed, and why: "\"scan_channels\" is 9, outside 1 to 8".
  std::string_view Field() const { return field_; }
  const std::string& Why() const { return why_; }

 private:
  // The value of `key` when the line has it and no field failed before.
  const RecordValue* Get(std::string_view key);

  const RecordLine& line_;
  std::string_view field_;
  std::string why_;
};

// The shortest text that reads back as `value`, whatever the locale: "2.5".
std::string ShortestText(double value);

}  // namespace recording
