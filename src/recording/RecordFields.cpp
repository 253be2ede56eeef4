/*
 * Turns the values of one parsed line into checked C++ values. Each reader finds its key through
 * Get, checks the value's kind, then its range, and hands a failure to Refuse. Refuse keeps the
 * first failure alone, and from then on Get returns null without a lookup, so later readers fall
 * through to their defaults. A returned default therefore means nothing until the caller has asked
 * Good().
 */
#include "recording/RecordFields.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "format/RunRecordFields.h"

namespace recording {
namespace {

using Kind = RecordValue::Kind;

// Prefers the exact integer: 9007199254740993 would read 9007199254740992 if it went through the
// double.
std::string ValueText(const RecordValue& value) {
  return value.Integer ? std::to_string(*value.Integer) : ShortestText(value.Number);
}

}  // namespace

std::string ShortestText(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 hold it and the result's
  // error needs no look.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

// Null stands both for an earlier failure and for a key just refused as missing, so callers return
// their default on it without a Refuse of their own.
const RecordValue* RecordFields::Get(std::string_view key) {
  if (!Good()) return nullptr;
  const RecordValue* value = line_.Find(key);
  if (value == nullptr) Refuse(key, "is missing");
  return value;
}

void RecordFields::Refuse(std::string_view key, std::string why) {
  if (!Good()) return;
  // A view, not a copy: the key's characters must live as long as Field() is read.
  field_ = key;
  why_ = '"' + std::string(key) + "\" " + std::move(why);
}

std::string RecordFields::Text(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return {};
  if (value->Type != Kind::String) {
    Refuse(key, "is not a string");
    return {};
  }
  return std::string(value->Text);
}

// Integer is empty for a number written with a point or an exponent, so 8.0 and 8e0 are refused
// even where 8 is in range. A failure gives `low`, which keeps the result inside the range.
std::int64_t RecordFields::Whole(std::string_view key, std::int64_t low, std::int64_t high) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return low;
  if (value->Type != Kind::Number || !value->Integer) {
    Refuse(key, "is not a whole number");
    return low;
  }
  if (*value->Integer < low || *value->Integer > high) {
    Refuse(key, "is " + ValueText(*value) + ", outside " + std::to_string(low) + " to " + std::to_string(high));
    return low;
  }
  return *value->Integer;
}

// The value comes through a signed 64-bit integer, so the largest count accepted is 2^63 - 1.
std::uint64_t RecordFields::Count(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return 0;
  if (value->Type != Kind::Number || !value->Integer) {
    Refuse(key, "is not a whole number");
    return 0;
  }
  if (*value->Integer < 0) {
    Refuse(key, "is " + ValueText(*value) + ", below 0");
    return 0;
  }
  return static_cast<std::uint64_t>(*value->Integer);
}

double RecordFields::Number(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return 0;
  if (value->Type != Kind::Number) {
    Refuse(key, "is not a number");
    return 0;
  }
  return value->Number;
}

double RecordFields::Positive(std::string_view key) {
  const double number = Number(key);
  // Number returns 0 after a failure, so Good() is asked first: a 0 that gets past it was really
  // in the line.
  if (Good() && !(number > 0)) {
    Refuse(key, "is " + ShortestText(number) + ", not above 0");
    return 0;
  }
  return number;
}

// A null in the line and a failure both return nullopt; Good() tells them apart. A missing key is
// a failure, not a null.
std::optional<double> RecordFields::PositiveOrNull(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr || value->Type == Kind::Null) return std::nullopt;
  if (value->Type != Kind::Number) {
    Refuse(key, "is neither a number nor null");
    return std::nullopt;
  }
  if (!(value->Number > 0)) {
    Refuse(key, "is " + ValueText(*value) + ", not above 0");
    return std::nullopt;
  }
  return value->Number;
}

std::optional<double> RecordFields::NotNegativeOrNull(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr || value->Type == Kind::Null) return std::nullopt;
  if (value->Type != Kind::Number) {
    Refuse(key, "is neither a number nor null");
    return std::nullopt;
  }
  if (value->Number < 0) {
    Refuse(key, "is " + ValueText(*value) + ", below 0");
    return std::nullopt;
  }
  return value->Number;
}

bool RecordFields::Flag(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return false;
  if (value->Type != Kind::True && value->Type != Kind::False) {
    Refuse(key, "is neither true nor false");
    return false;
  }
  return value->Type == Kind::True;
}

UtcTime RecordFields::Utc(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return {};
  // The kind is checked before Text is read, and a wrong kind and an unreadable time end in the
  // same refusal.
  const auto time = value->Type == Kind::String ? ParseUtcTime(value->Text) : std::nullopt;
  if (!time) {
    Refuse(key, "is not a time in UTC such as \"2024-01-02T02:04:05.123456Z\"");
    return {};
  }
  return *time;
}

ZonedTime RecordFields::Zoned(std::string_view key) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return {};
  const auto time = value->Type == Kind::String ? ParseZonedTime(value->Text) : std::nullopt;
  if (!time) {
    Refuse(key, "is not a local time with its offset such as \"2024-01-02T03:04:05.123456+01:00\"");
    return {};
  }
  return *time;
}

std::string_view RecordFields::OneOf(std::string_view key, std::span<const std::string_view> names) {
  const RecordValue* value = Get(key);
  if (value == nullptr) return {};
  if (value->Type != Kind::String) {
    Refuse(key, "is not a string");
    return {};
  }
  const auto found = std::find(names.begin(), names.end(), value->Text);
  if (found == names.end()) {
    Refuse(key, "is none of those this reader knows");
    return {};
  }
  // Returns the caller's own name, not the line's text, so the result outlives the parsed line.
  return *found;
}

// The negative check needs Good() because Number's default would otherwise stand in for a value.
// As elsewhere, the stamp counts only while Good() holds.
RecordStamp RecordFields::Stamp() {
  RecordStamp stamp;
  stamp.Utc = Utc(format::record::kUtc);
  const double mono = Number(format::record::kMono);
  if (Good() && mono < 0) Refuse(format::record::kMono, "is " + ShortestText(mono) + ", below 0");
  stamp.Mono = mono;
  return stamp;
}

}  // namespace recording
