#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace recording {

// One value of a run record's line.
struct RecordValue {
  enum class Kind : std::uint8_t { String, Number, True, False, Null };
  Kind Type = Kind::Null;
  std::string_view Text;  // a String's text, unescaped: UTF-8
  double Number = 0;      // a Number's value
  // A Number written as a whole number (no fraction, no exponent) within
  // 64 bits, exactly: counts of words pass 2^53, which a double rounds.
  std::optional<std::int64_t> Integer;
};

struct RecordMember {
  std::string_view Key;  // unescaped
  RecordValue Value;
};

// Reads one line of the run record: a single JSON object (RFC 8259) whose
// values are strings, numbers, true, false or null, nothing nested. Strict:
// the escapes of a string (\uXXXX with surrogate pairs too) become UTF-8,
// bytes that are not UTF-8 fail the line, as do a key given twice and
// anything after the object but white space. Numbers are read whatever the
// locale. One line at a time: what a parse gives stays valid until the
// next one, and the buffers are kept, so that lines of a usual length cost
// no allocation once the first has been read.
class RecordLine {
 public:
  // Parses `line`, its '\n' left out. Returns nullptr when it is such an
  // object, or else what is wrong with it, for a message: "a string
  // without its closing quote".
  const char* Parse(std::string_view line);

  // The value of `key`, or null when the line has none (or did not parse).
  const RecordValue* Find(std::string_view key) const;
  // Every member, in the order of their keys' bytes.
  std::span<const RecordMember> Members() const { return members_; }

 private:
  // The strings unescaped: never longer than the line they come from, so
  // a buffer of the line's size holds them and the views into it stay put.
  std::unique_ptr<char[]> text_;
  std::size_t capacity_ = 0;
  std::vector<RecordMember> members_;
};

}  // namespace recording
