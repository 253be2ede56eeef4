/*
 * Checks single lines of the three text log forms strictly and turns them into samples. Each
 * parser eats its line from the left with the small field helpers and returns nullptr for a sound
 * line or a message for the first thing found wrong; a Single Sample line that lacks only its
 * quotes gets kQuotesMissing. Where the preceding channels are known, the Single Sample and Clear
 * All parsers also check the line against them. `out` may already be written when a message comes
 * back, so look at the result first.
 */
#include "format/TextLineParsers.h"

#include <charconv>
#include <limits>

#include "format/SampleWord.h"

namespace format {

namespace {

// Upper-case hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `digits` upper-case hexadecimal digits.
bool FixedHex(std::string_view text, std::size_t digits, std::uint32_t& value) {
  // The callers ask for at most 8 digits, so the shifts below lose no bits of the 32.
  if (text.size() != digits) return false;
  value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

// 1 to 8 upper-case hexadecimal digits without leading zeros.
bool PlainHex(std::string_view text, std::uint32_t& value) {
  // "0" alone passes, "0A" does not.
  if (text.empty() || text.size() > 8 || (text.size() > 1 && text[0] == '0')) return false;
  return FixedHex(text, text.size(), value);
}

// Decimal as the logger writes it: an optional "-", no leading zeros.
template <typename Int>
bool PlainDecimal(std::string_view text, Int& value) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // A lone "-" leaves no digits and is refused, as is "007".
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || digits[0] == '+') return false;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // The range of Int counts as well: "40000" fails for a 16-bit value. Stopping short of the end
  // refuses "12x".
  return error == std::errc() && at == end;
}

// Splits off the text up to `separator`; false when it does not occur.
bool Field(std::string_view& rest, std::string_view separator, std::string_view& field) {
  // When the separator is missing, `rest` and `field` stay as they were; otherwise the separator
  // is removed along with the field.
  const auto at = rest.find(separator);
  if (at == std::string_view::npos) return false;
  field = rest.substr(0, at);
  rest.remove_prefix(at + separator.size());
  return true;
}

// How many characters of `text` a decimal number could take: an optional
// "-", then digits. What follows them is no part of the field.
std::size_t DecimalLength(std::string_view text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// ... and a hexadecimal one.
std::size_t HexLength(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && HexDigit(text[at]) >= 0) ++at;
  return at;
}

// What stands after a line's last field, told as that and not as the field
// disagreeing with the word; nullptr when the line ends there.
const char* AfterLastField(std::string_view rest) {
  if (rest.empty()) return nullptr;
  return rest.starts_with(',') ? "the line holds more fields than the logger writes"
                               : "text follows the line's last field";
}

// Both texts are exactly kColumnWidth bytes long, so a column can be compared whole.
constexpr std::string_view kFiller = " \x97\x97\x97\x97";
constexpr std::string_view kMissing = " ????";
constexpr std::size_t kColumns = 16;
constexpr std::size_t kColumnWidth = 5;

// A field that the logger writes in double quotes. Another program may
// have re-saved the file without them: then no quote is left in the line.
bool QuotedField(std::string_view& rest, bool quoted, std::string_view& field) {
  if (!Field(rest, ",", field)) return false;
  if (!quoted) return true;
  // The size test keeps a single '"' from counting as both the opening and the closing quote.
  if (field.size() < 2 || !field.starts_with('"') || !field.ends_with('"')) return false;
  field = field.substr(1, field.size() - 2);
  return true;
}

}  // namespace

const char* ParseSingleSampleLine(std::string_view line, const RecentChannels& before, LineSamples& out) {
  // One quote anywhere makes quotes compulsory for all the quoted fields, so a line with only some
  // of them is refused.
  const bool quoted = line.find('"') != std::string_view::npos;
  std::string_view chOk;
  std::string_view rawText;
  std::uint32_t word = 0;
  if (!Field(line, ",", chOk) || (chOk != "0" && chOk != "1")) return "the Ch OK field is not 0 or 1";
  if (!QuotedField(line, quoted, rawText) || !FixedHex(rawText, 8, word)) {
    return "the raw word is not 8 hexadecimal digits in quotes";
  }
  out.Count = 1;
  // The sample comes from the raw word alone; the fields after it are only checked against it. In
  // 1,"00351234",3,5,"00",4660 the word gives channel 3, gain 5, top byte 00 and counts 0x1234,
  // which is 4660.
  out.Items[0] = SampleOfWord(word);
  if (SampleWord::IsInvalid(word)) {
    // An invalid word has no channel, gain or top byte fields: 0,"80000000",-1 is a complete line.
    const std::size_t end = DecimalLength(line);
    if (chOk != "0" || line.substr(0, end) != "-1") return "an invalid word's line does not end in ,-1";
    if (const char* after = AfterLastField(line.substr(end))) return after;
    return quoted ? nullptr : kQuotesMissing;
  }
  std::string_view channel;
  std::string_view gain;
  std::string_view top;
  int number = 0;
  if (!Field(line, ",", channel) || !PlainDecimal(channel, number) ||
      number != static_cast<int>(SampleWord::Channel(word))) {
    return "the channel field does not match the raw word";
  }
  if (!Field(line, ",", gain) || !PlainDecimal(gain, number) ||
      number != static_cast<int>(SampleWord::Gain(word))) {
    return "the gain field does not match the raw word";
  }
  std::uint32_t topByte = 0;
  if (!QuotedField(line, quoted, top) || !FixedHex(top, 2, topByte) || topByte != SampleWord::TopByte(word)) {
    return "the top byte field does not match the raw word";
  }
  const std::size_t countsEnd = DecimalLength(line);
  if (!PlainDecimal(line.substr(0, countsEnd), number) || number != SampleWord::Counts(word)) {
    return "the counts field does not match the raw word";
  }
  // Checked after the counts, so that surplus text behind a correct number is reported as surplus
  // and not as a mismatch.
  if (const char* after = AfterLastField(line.substr(countsEnd))) return after;
  if (before.Known()) {
    const auto expected = before.Expected();
    // With no channel expected, `passes` is false and the line must carry Ch OK 0.
    const bool passes = expected && *expected == SampleWord::Channel(word);
    if ((chOk == "1") != passes) return "the Ch OK field does not follow from the channels of the words before";
  }
  return quoted ? nullptr : kQuotesMissing;
}

const char* ParseClearAllLine(std::string_view line, std::uint32_t lineNumber, const RecentChannels& before,
                              LineSamples& out) {
  std::string_view numberText;
  std::uint32_t number = 0;
  if (!Field(line, "\t", numberText) || !PlainHex(numberText, number)) {
    return "the line does not begin with a hexadecimal line number and a tab";
  }
  if (number != lineNumber) return "the line number does not follow the previous line's";
  out.Count = 1;
  // A number and a tab with nothing after them stand for an invalid word.
  if (line.empty()) {
    out.Items[0] = Sample{0, 0, true};
    return nullptr;
  }
  if (line.size() < kColumns * kColumnWidth) return "the line does not hold 16 columns of 5 characters";
  // Whatever follows the 16 columns is told once they are read.
  const std::string_view after = line.substr(kColumns * kColumnWidth);
  int valueColumn = -1;
  int missingColumn = -1;
  for (std::size_t j = 0; j < kColumns; ++j) {
    const std::string_view column = line.substr(j * kColumnWidth, kColumnWidth);
    if (column == kFiller) continue;
    if (j < kChannels && column == kMissing && missingColumn < 0) {
      missingColumn = static_cast<int>(j);
      continue;
    }
    std::uint32_t magnitude = 0;
    if (j >= kChannels || valueColumn >= 0 || (column[0] != ' ' && column[0] != '-') ||
        !FixedHex(column.substr(1), 4, magnitude)) {
      return "a column is neither a value, ???? nor filler";
    }
    const bool negative = column[0] == '-';
    // The sign stands apart from the magnitude, so the limits differ: "-8000" is -32768 and
    // passes, while " 8000" would be 32768 and is refused, as is "-0000".
    if (negative ? (magnitude == 0 || magnitude > 0x8000u) : magnitude > 0x7FFFu) {
      return "a value column is out of the 16-bit range";
    }
    // The column's position is the channel: " 1234" in column 2 is 4660 counts on channel 2.
    valueColumn = static_cast<int>(j);
    const int counts = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    out.Items[0] = Sample{static_cast<std::int16_t>(counts), static_cast<std::uint8_t>(j), false};
  }
  if (valueColumn < 0) return "the line has no value column";
  if (!after.empty()) return "text follows the line's last field";
  if (before.Known()) {
    // ???? stands in the column of the channel expected, when another came.
    const auto expected = before.Expected();
    const int wanted =
        expected && static_cast<int>(*expected) != valueColumn ? static_cast<int>(*expected) : -1;
    if (missingColumn != wanted) return "the ???? column does not follow from the channels of the words before";
  }
  return nullptr;
}

const char* ParseAllChannelsLine(std::string_view line, std::int32_t rowNumber, LineSamples& out) {
  std::string_view numberText;
  std::int32_t number = 0;
  if (!Field(line, ",", numberText) || !PlainDecimal(numberText, number)) {
    return "the line does not begin with a row number";
  }
  if (number != rowNumber) return "the row number does not follow the previous line's";
  out.Count = 0;
  if (line.starts_with("INVALID,")) {
    std::uint32_t payload = 0;
    const std::string_view payloadText = line.substr(8);
    const std::size_t end = HexLength(payloadText);
    // The payload is the word without its flag in bit 31, so a larger number cannot be one.
    if (!PlainHex(payloadText.substr(0, end), payload) || payload > 0x7FFFFFFFu) {
      return "an INVALID line's payload is not hexadecimal of 31 bits";
    }
    if (const char* after = AfterLastField(payloadText.substr(end))) return after;
    out.Count = 1;
    out.Items[0] = Sample{0, 0, true};
    return nullptr;
  }
  // A field's position gives its channel, and an empty field gives no sample: row "5,12,,-3,,,,,"
  // holds 12 on channel 0 and -3 on channel 2.
  for (unsigned channel = 0; channel < kChannels; ++channel) {
    std::string_view value = line;
    if (channel + 1 < kChannels) {
      if (!Field(line, ",", value)) return "a row does not hold 8 channel fields";
    } else if (line.find(',') != std::string_view::npos) {
      return "a row holds more than 8 channel fields";
    } else {
      // The last field: its number, then nothing.
      const std::size_t end = DecimalLength(value);
      if (const char* after = AfterLastField(value.substr(end))) {
        std::int16_t counts = 0;
        // Trailing text is reported as such only behind a good number or none: "12x" stops here,
        // while "99999x" goes on to fail below as a number out of range.
        if (end == 0 || PlainDecimal(value.substr(0, end), counts)) return after;
      }
    }
    if (value.empty()) continue;
    std::int16_t counts = 0;
    if (!PlainDecimal(value, counts)) return "a channel field is not a 16-bit decimal number";
    out.Items[out.Count++] = Sample{counts, static_cast<std::uint8_t>(channel), false};
  }
  // Eight empty fields have the right shape but carry no sample.
  if (out.Count == 0) return "a row holds no value";
  return nullptr;
}

// Accepts the same numbers as ParseClearAllLine but leaves the rest of the line unchecked, so a
// result does not mean that the line parses.
std::optional<std::uint32_t> ClearAllLineNumber(std::string_view line) {
  std::string_view numberText;
  std::uint32_t number = 0;
  if (!Field(line, "\t", numberText) || !PlainHex(numberText, number)) return std::nullopt;
  return number;
}

// Likewise reads the row number alone; PlainDecimal allows a "-", so the result can be negative.
std::optional<std::int32_t> AllChannelsRowNumber(std::string_view line) {
  std::string_view numberText;
  std::int32_t number = 0;
  if (!Field(line, ",", numberText) || !PlainDecimal(numberText, number)) return std::nullopt;
  return number;
}

}  // namespace format
