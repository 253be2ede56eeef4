/*
 * Turns a JSON text into a tree of JsonValue in one pass by recursive descent, and gives the tests
 * accessors that throw on a wrong kind, a missing member or an index out of range. Read makes a
 * reader on the text and asks for one value; the value's first character picks the parser, and
 * objects and arrays call back for what they hold. The parsers share one position in the text,
 * which they leave just past what they took. The first syntax error throws std::runtime_error with
 * that position, so no partial tree comes back.
 */
#pragma once

// Just enough of a JSON reader to take logconvert's --check report apart
// in the tests: every value kind, string escapes (\uXXXX as UTF-8), and a
// failure for anything that is not well-formed JSON.

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace logconvert_testing {

// Declared first so that the two containers can be named before the type is complete; JsonValue
// then holds them through shared_ptr, whose size does not depend on what it points to.
struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue>;

struct JsonValue {
  // A default JsonValue is null, the first alternative. Copies share their array or object instead
  // of duplicating it.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>>
      Value;

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(Value); }
  double Number() const { return std::get<double>(Value); }
  bool Bool() const { return std::get<bool>(Value); }
  const std::string& Text() const { return std::get<std::string>(Value); }
  const JsonArray& Array() const { return *std::get<std::shared_ptr<JsonArray>>(Value); }
  // An absent member throws with its name, so a test can tell it from one that is present and
  // null.
  const JsonValue& operator[](const std::string& key) const {
    const JsonObject& object = *std::get<std::shared_ptr<JsonObject>>(Value);
    const auto found = object.find(key);
    if (found == object.end()) throw std::runtime_error("no member " + key);
    return found->second;
  }
  const JsonValue& operator[](std::size_t index) const { return Array().at(index); }
};

class JsonReader {
 public:
  // The one value that `text` holds, whitespace around it allowed.
  static JsonValue Read(std::string_view text) {
    // The reader only views the text, but strings are copied out of it, so the tree may outlive
    // the text.
    JsonReader reader(text);
    JsonValue value = reader.Value();
    reader.Space();
    if (reader.at_ != text.size()) reader.Fail("text after the value");
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(at_));
  }
  void Space() {
    while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) ++at_;
  }
  char Next() {
    if (at_ >= text_.size()) Fail("unexpected end");
    return text_[at_++];
  }
  void Expect(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) Fail("expected " + std::string(word));
    at_ += word.size();
  }

  JsonValue Value() {
    Space();
    if (at_ >= text_.size()) Fail("no value");
    const char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return ArrayValue();
    if (c == '"') return JsonValue{String()};
    if (c == 't') return Expect("true"), JsonValue{true};
    if (c == 'f') return Expect("false"), JsonValue{false};
    if (c == 'n') return Expect("null"), JsonValue{nullptr};
    return NumberValue();
  }

  JsonValue Object() {
    auto object = std::make_shared<JsonObject>();
    Expect("{");
    Space();
    if (at_ < text_.size() && text_[at_] == '}') return ++at_, JsonValue{object};
    for (;;) {
      Space();
      std::string key = String();
      Space();
      Expect(":");
      // emplace keeps the first value and reports false for a repeated key, which is an error
      // here.
      if (!object->emplace(key, Value()).second) Fail("duplicate key " + key);
      Space();
      const char c = Next();
      if (c == '}') return JsonValue{object};
      if (c != ',') Fail("expected , or }");
    }
  }

  JsonValue ArrayValue() {
    auto array = std::make_shared<JsonArray>();
    Expect("[");
    Space();
    if (at_ < text_.size() && text_[at_] == ']') return ++at_, JsonValue{array};
    for (;;) {
      array->push_back(Value());
      Space();
      const char c = Next();
      if (c == ']') return JsonValue{array};
      if (c != ',') Fail("expected , or ]");
    }
  }

  JsonValue NumberValue() {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) ++at_;
    const std::string_view number = text_.substr(start, at_ - start);
    // from_chars would take leading zeros, so they are refused first: 012 fails, 0 and 0.5 pass.
    if (number.empty() || number[0] == '+' || (number.size() > 1 && number[0] == '0' && number[1] != '.')) {
      Fail("bad number");
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A run such as 1-2 is collected whole but parsed only as far as 1, so an end short of the run
    // is an error, as is a value out of double's range.
    if (error != std::errc() || end != number.data() + number.size()) Fail("bad number");
    return JsonValue{value};
  }

  std::string String() {
    Expect("\"");
    std::string out;
    for (;;) {
      const char c = Next();
      if (c == '"') return out;
      // The cast matters where char is signed: bytes of UTF-8 would be negative and look like
      // control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = Next();
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': Utf8(Hex4(), out); break;
        default: Fail("bad escape");
      }
    }
  }

  std::uint32_t Hex4() {
    std::uint32_t value = 0;
    const std::string_view digits = text_.substr(at_, 4);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.size() != 4 || error != std::errc() || end != digits.data() + 4) Fail("bad \\u escape");
    at_ += 4;
    return value;
  }

  // Code points below U+10000 are all the report escapes.
  static void Utf8(std::uint32_t cp, std::string& out) {
    // For example 0xB5 takes the two-byte form: 0xC0 | 2 and 0x80 | 0x35 give C2 B5.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace logconvert_testing
