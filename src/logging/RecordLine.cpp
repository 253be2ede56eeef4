/*
 * Builds one JSON object by appending to a single string. The constructor opens it with the event,
 * utc and mono, each Add puts a key and its value behind what is there, and Text closes the object
 * and hands the string over. Keys are not checked for duplicates, so a caller must add each one
 * once.
 */
#include "logging/RecordLine.h"

#include <charconv>
#include <cmath>

#include "format/RunRecordFields.h"

namespace logging {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

RecordLine::RecordLine(std::string_view event, std::string_view utc, double mono) {
  text_.reserve(160);
  text_ += '{';
  Add(format::record::kEvent, event);
  Add(format::record::kUtc, utc);
  Add(format::record::kMono, mono);
}

void RecordLine::Key(std::string_view key) {
  // Only the opening brace is there before the first member, so a longer text means a comma is
  // due.
  if (text_.size() > 1) text_ += ',';
  Quoted(key);
  text_ += ':';
}

// The text is UTF-8 already (run-log lines are); only what JSON requires
// is escaped, so a reader sees the line exactly as the window showed it.
void RecordLine::Quoted(std::string_view text) {
  text_ += '"';
  for (const char c : text) {
    // Plain char may be signed: without the cast the bytes of a non-ASCII UTF-8 character could be
    // negative and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += c;
    } else if (c == '\n') {
      text_ += "\\n";
    } else if (c == '\r') {
      text_ += "\\r";
    } else if (c == '\t') {
      text_ += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      text_ += "\\u00";
      text_ += kHex[byte >> 4];
      text_ += kHex[byte & 0xF];
    } else {
      text_ += c;
    }
  }
  text_ += '"';
}

RecordLine& RecordLine::Add(std::string_view key, std::string_view text) {
  Key(key);
  Quoted(text);
  return *this;
}

RecordLine& RecordLine::Add(std::string_view key, double number) {
  // This has to come first, since to_chars would write "inf" or "nan", which no JSON parser
  // accepts.
  if (!std::isfinite(number)) return AddNull(key);
  // A whole number as one: "100000", where the shortest form is "1e+05".
  if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
    // The bound, 2 to the power 53, also keeps this cast within range. 2.0 is written as 2, while
    // 0.5 goes on to the shortest form below.
    return Add(key, static_cast<std::int64_t>(number));
  }
  Key(key);
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  text_.append(digits, error == std::errc() ? end : digits);
  return *this;
}

RecordLine& RecordLine::Add(std::string_view key, std::int64_t number) {
  Key(key);
  char digits[24];
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room and its error code is not looked at.
  text_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return *this;
}

RecordLine& RecordLine::Add(std::string_view key, std::uint64_t number) {
  Key(key);
  char digits[24];
  text_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return *this;
}

RecordLine& RecordLine::Add(std::string_view key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

RecordLine& RecordLine::AddNull(std::string_view key) {
  Key(key);
  text_ += "null";
  return *this;
}

std::string RecordLine::Text() {
  text_ += "}\n";
  return std::move(text_);
}

}  // namespace logging
