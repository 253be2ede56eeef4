/*
 * Parses a line holding one flat JSON object and looks its members up by name. RecordLine::Parse
 * gives Parser a buffer as long as the line; Parser goes through the line once, writes the strings
 * unescaped into that buffer and lists members whose names and texts are views of it. Every
 * parsing step but Hex4 returns null for success or a fixed text saying what is wrong, which is
 * passed straight up. Parse then sorts the members, which both its check for repeated names and
 * Find's binary search depend on. The next Parse makes earlier views and pointers stale.
 */
#include "recording/RecordLine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace recording {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes after the first in a UTF-8 character have the form 10xxxxxx.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One parse of one line: reads from `at` up to `end`, writes the strings
// unescaped at `out`.
class Parser {
 public:
  // `out` must have room for line.size() bytes. Writes to it are not checked, since no string or
  // escape produces more bytes than it takes up in the line.
  Parser(std::string_view line, char* out) : at_(line.data()), end_(line.data() + line.size()), out_(out) {}

  // Members are listed in the line's order, repeated names included; Parse deals with those. On
  // failure the ones read so far stay in `members`, for the caller to clear.
  const char* Object(std::vector<RecordMember>& members) {
    Space();
    if (at_ == end_) return "an empty line";
    if (*at_ != '{') return "not a JSON object";
    ++at_;
    Space();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return End();
    }
    for (;;) {
      RecordMember member;
      // Also refuses a trailing comma: in {"a":1,} the brace stands where a name must start.
      if (at_ == end_ || *at_ != '"') return "a member without a quoted name";
      if (const char* wrong = String(member.Key)) return wrong;
      Space();
      if (at_ == end_ || *at_ != ':') return "a name without a colon after it";
      ++at_;
      Space();
      if (const char* wrong = Value(member.Value)) return wrong;
      members.push_back(member);
      Space();
      if (at_ == end_) return "an object without its closing brace";
      if (*at_ == '}') {
        ++at_;
        return End();
      }
      if (*at_ != ',') return "members without a comma between them";
      ++at_;
      Space();
    }
  }

 private:
  void Space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) ++at_;
  }

  // Only white space may follow the closing brace, so two objects on one line are refused.
  const char* End() {
    Space();
    return at_ == end_ ? nullptr : "more after the object";
  }

  // The kind is set before the value is read, so on failure `into` may be half filled. Any
  // character not listed goes to Number, which refuses it unless it starts a number.
  const char* Value(RecordValue& into) {
    if (at_ == end_) return "a name without a value";
    switch (*at_) {
      case '"':
        into.Type = RecordValue::Kind::String;
        return String(into.Text);
      case '{':
      case '[':
        return "a nested object or array";
      case 't':
        into.Type = RecordValue::Kind::True;
        return Word("true");
      case 'f':
        into.Type = RecordValue::Kind::False;
        return Word("false");
      case 'n':
        into.Type = RecordValue::Kind::Null;
        return Word("null");
      default:
        into.Type = RecordValue::Kind::Number;
        return Number(into);
    }
  }

  // Compares just the word's own length: "truer" passes here and fails in Object, which finds an r
  // where a comma or brace must be.
  const char* Word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::memcmp(at_, word.data(), word.size()) != 0) {
      return "a value that is not JSON";
    }
    at_ += word.size();
    return nullptr;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  const char* Number(RecordValue& into) {
    // The grammar is walked by hand because from_chars takes more than JSON does, such as "inf",
    // "nan" and "01". It then gets exactly the characters found here.
    const char* const begin = at_;
    if (at_ != end_ && *at_ == '-') ++at_;
    if (at_ == end_ || !IsDigit(*at_)) return "a value that is not JSON";
    // A leading 0 ends the whole part. In 01 the 1 is left over, and Object refuses it for want of
    // a comma.
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && IsDigit(*at_)) ++at_;
    }
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !IsDigit(*at_)) return "a number without digits after its point";
      while (at_ != end_ && IsDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !IsDigit(*at_)) return "a number without digits in its exponent";
      while (at_ != end_ && IsDigit(*at_)) ++at_;
    }
    // from_chars ignores the locale, so the point is a point everywhere. A value such as 1e999 is
    // refused, not turned into infinity.
    const auto [stop, error] = std::from_chars(begin, at_, into.Number);
    if (error != std::errc() || stop != at_) return "a number beyond the range of a double";
    // Integer is set only for numbers without point or exponent that fit 64 signed bits.
    // 9223372036854775808 is one too many: it is no error, but has Number alone.
    if (whole) {
      std::int64_t integer = 0;
      const auto [intStop, intError] = std::from_chars(begin, at_, integer);
      if (intError == std::errc() && intStop == at_) into.Integer = integer;
    }
    return nullptr;
  }

  // At the opening quote; leaves `at_` past the closing one.
  const char* String(std::string_view& into) {
    ++at_;
    // Strings lie end to end in the buffer with no terminator; the view's length marks where each
    // stops.
    char* const begin = out_;
    for (;;) {
      if (at_ == end_) return "a string without its closing quote";
      // Unsigned, since with a signed char the bytes from 0x80 up would be negative and pass for
      // control characters.
      const auto byte = static_cast<unsigned char>(*at_);
      if (byte == '"') break;
      if (byte == '\\') {
        if (const char* wrong = Escape()) return wrong;
      } else if (byte < 0x20) {
        return "a control character in a string";
      } else if (byte < 0x80) {
        *out_++ = *at_++;
      } else if (const char* wrong = Utf8()) {
        return wrong;
      }
    }
    ++at_;
    into = std::string_view(begin, static_cast<std::size_t>(out_ - begin));
    return nullptr;
  }

  // One character of two to four bytes, as RFC 3629 allows them: no
  // overlong form, no surrogate, nothing past U+10FFFF.
  const char* Utf8() {
    const auto first = static_cast<unsigned char>(*at_);
    std::size_t length = 0;
    unsigned char low = 0x80;
    // Only the second byte's range depends on the first. After E0 it starts at A0, as E0 9F BF
    // would be U+07FF, which fits two bytes; after ED it stops at 9F, as ED A0 80 would be the
    // surrogate U+D800. F0 and F4 likewise keep to U+10000 and up, and to U+10FFFF and below.
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      if (first == 0xE0) low = 0xA0;
      if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      if (first == 0xF0) low = 0x90;
      if (first == 0xF4) high = 0x8F;
    } else {
      return "bytes that are not UTF-8";
    }
    // Must come before the bytes after the first are read, or a character cut off at the line's
    // end would be read past it.
    if (static_cast<std::size_t>(end_ - at_) < length) return "bytes that are not UTF-8";
    const auto second = static_cast<unsigned char>(at_[1]);
    if (second < low || second > high) return "bytes that are not UTF-8";
    for (std::size_t i = 2; i < length; ++i) {
      if (!IsContinuation(static_cast<unsigned char>(at_[i]))) return "bytes that are not UTF-8";
    }
    std::memcpy(out_, at_, length);
    out_ += length;
    at_ += length;
    return nullptr;
  }

  // Starts at the backslash. The one-letter escapes turn two bytes into one.
  const char* Escape() {
    ++at_;
    if (at_ == end_) return "a string without its closing quote";
    const char c = *at_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        *out_++ = c;
        return nullptr;
      case 'b':
        *out_++ = '\b';
        return nullptr;
      case 'f':
        *out_++ = '\f';
        return nullptr;
      case 'n':
        *out_++ = '\n';
        return nullptr;
      case 'r':
        *out_++ = '\r';
        return nullptr;
      case 't':
        *out_++ = '\t';
        return nullptr;
      case 'u':
        return CodePoint();
      default:
        return "an unknown escape in a string";
    }
  }

  // Past "\u": four hex digits, and for a high surrogate the low one's
  // "\uXXXX" after it. Six bytes or twelve become at most three or four.
  const char* CodePoint() {
    std::uint32_t code = 0;
    if (!Hex4(code)) return "an escape \\u without four hex digits";
    if (code >= 0xDC00 && code <= 0xDFFF) return "a lone surrogate in a string";
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return "a lone surrogate in a string";
      at_ += 2;
      if (!Hex4(low)) return "an escape \\u without four hex digits";
      if (low < 0xDC00 || low > 0xDFFF) return "a lone surrogate in a string";
      // Each surrogate carries ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      *out_++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out_++ = static_cast<char>(0xC0 | code >> 6);
      *out_++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out_++ = static_cast<char>(0xE0 | code >> 12);
      *out_++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out_++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out_++ = static_cast<char>(0xF0 | code >> 18);
      *out_++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *out_++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out_++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return nullptr;
  }

  // Shifts digits into `code`, which must come in as 0. After a bad digit at_ has already moved
  // on, which does no harm as the parse ends there.
  bool Hex4(std::uint32_t& code) {
    if (end_ - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(*at_++);
      if (digit < 0) return false;
      code = code << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  const char* at_;
  const char* end_;
  // Where the next string byte goes; it moves on from string to string and is not reset.
  char* out_;
};

// Must order names as Find's comparison does, or its binary search would miss members.
bool KeyBefore(const RecordMember& a, const RecordMember& b) { return a.Key < b.Key; }

}  // namespace

// `line` need not outlive the call, as strings are copied out and numbers converted. A refused
// line leaves no members, so Find then returns null for every name.
const char* RecordLine::Parse(std::string_view line) {
  members_.clear();
  // The buffer only grows and is used again for later lines. capacity_ is set after the
  // allocation, so if that throws, the two still agree.
  if (capacity_ < line.size()) {
    text_ = std::make_unique<char[]>(line.size());
    capacity_ = line.size();
  }
  Parser parser(line, text_.get());
  if (const char* wrong = parser.Object(members_)) {
    members_.clear();
    return wrong;
  }
  std::sort(members_.begin(), members_.end(), KeyBefore);
  const auto twice = std::adjacent_find(members_.begin(), members_.end(),
                                        [](const RecordMember& a, const RecordMember& b) { return a.Key == b.Key; });
  if (twice != members_.end()) {
    members_.clear();
    return "a name given twice";
  }
  return nullptr;
}

// lower_bound gives the first name not below `key`, which may be a different one or the end, hence
// both checks. The pointer is into members_ and holds until the next Parse.
const RecordValue* RecordLine::Find(std::string_view key) const {
  const auto found = std::lower_bound(members_.begin(), members_.end(), key,
                                      [](const RecordMember& member, std::string_view k) { return member.Key < k; });
  return found != members_.end() && found->Key == key ? &found->Value : nullptr;
}

}  // namespace recording
