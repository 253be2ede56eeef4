// Holds logging::FormatBuffer to the reference formatter byte for byte, over
// runs of several buffers that share one state, as the writer's thread does.
//
// Input layout (bytes past the end read as 0):
//   format   one byte: below 0xC0 picks a text format (2-4); otherwise the
//            next byte is the code itself, any of 0-255;
//   LineNum  one byte: bit 7 set: the next 4 bytes (little-endian) as is;
//            clear: one more byte, k, and the start is an edge from kEdges
//            minus k % 64, so the run crosses it;
//   buffers  one byte, n % 16, then n sizes: one byte below 0x80 is the size
//            (0-127), otherwise 13 bits over two bytes (0-8191);
//   samples  the rest, cut into buffers of those sizes in order (a size
//            beyond what is left gets what is left); whatever remains after
//            them is one last buffer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "support/ReferenceFormatter.h"

namespace {

class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }

  std::uint32_t Word() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{Byte()} << shift;
    return value;
  }

  std::span<const std::uint8_t> Take(std::size_t size) {
    if (size > Remaining()) size = Remaining();
    const auto taken = data_.subspan(pos_, size);
    pos_ += size;
    return taken;
  }

  std::size_t Remaining() const { return data_.size() - pos_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

std::uint8_t PickFormat(InputReader& in) {
  // Mostly the text formats; one input in four may try any code.
  const std::uint8_t selector = in.Byte();
  if (selector < 0xC0) return static_cast<std::uint8_t>(2 + selector % 3);
  return in.Byte();
}

// Line numbers where the text changes length or sign, or where the fast
// code changes path; 0x80000000 is the wrap from INT32_MAX to INT32_MIN.
constexpr std::uint32_t kEdges[] = {
    0,          10,         16,        100,       256,       1000,       4096,
    10000,      65536,      100000,    1000000,   0x100000,  10000000,   0x1000000,
    99999990,   100000000,  0x10000000, 1000000000, 0x80000000, 0x80000000, 0x80000000};

std::int32_t PickFirstLineNum(InputReader& in) {
  const std::uint8_t kind = in.Byte();
  if (kind & 0x80) return static_cast<std::int32_t>(in.Word());
  const std::uint32_t edge = kEdges[kind % std::size(kEdges)];
  return static_cast<std::int32_t>(edge - in.Byte() % 64u);
}

std::vector<std::size_t> PickSizes(InputReader& in) {
  std::vector<std::size_t> sizes(in.Byte() % 16u);
  for (std::size_t& size : sizes) {
    const std::uint8_t first = in.Byte();
    size = first < 0x80 ? first : (std::size_t{first & 0x1Fu} << 8 | in.Byte());
  }
  return sizes;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    }
  }
  return out;
}

[[noreturn]] void Fail(const char* what, std::uint8_t format, std::size_t bufferIndex, std::size_t bufferSize) {
  std::fprintf(stderr, "FormatBuffer mismatch: %s (format %u, buffer %zu of %zu bytes)\n", what,
               unsigned{format}, bufferIndex, bufferSize);
  __builtin_trap();
}

// Compares one buffer's output; `runOffset` is where it starts in the run's output.
void CompareBlock(std::span<const std::uint8_t> got, const std::string& want, std::size_t runOffset,
                  std::uint8_t format, std::size_t bufferIndex, std::size_t bufferSize) {
  const std::string_view actual(reinterpret_cast<const char*>(got.data()), got.size());
  std::size_t at = 0;
  while (at < actual.size() && at < want.size() && actual[at] == want[at]) ++at;
  if (at == actual.size() && at == want.size()) return;
  // Show both from the start of the line that differs.
  const std::size_t lineStart = at == 0 ? 0 : want.rfind('\n', at - 1) + 1;
  std::fprintf(stderr, "first differing byte at run offset %zu (block offset %zu); block %zu bytes, expected %zu\n",
               runOffset + at, at, actual.size(), want.size());
  std::fprintf(stderr, "expected: %s\n", Escaped(std::string_view(want).substr(lineStart, 120)).c_str());
  std::fprintf(stderr, "actual:   %s\n", Escaped(actual.substr(lineStart, 120)).c_str());
  Fail("output differs", format, bufferIndex, bufferSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in({data, size});
  const std::uint8_t format = PickFormat(in);
  const std::int32_t firstLineNum = PickFirstLineNum(in);
  std::vector<std::size_t> sizes = PickSizes(in);

  std::vector<std::vector<std::uint8_t>> buffers;
  for (const std::size_t bufferSize : sizes) {
    const auto bytes = in.Take(bufferSize);
    buffers.emplace_back(bytes.begin(), bytes.end());
  }
  if (in.Remaining() != 0) {
    const auto rest = in.Take(in.Remaining());
    buffers.emplace_back(rest.begin(), rest.end());
  }

  logging::FormatState state;
  state.LineNum = firstLineNum;
  testing_support::ReferenceFormatter expected(format, firstLineNum);

  std::size_t runOffset = 0;
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    // Each buffer is its own allocation of its exact size, so a read past
    // its end is an AddressSanitizer report.
    const std::vector<std::uint8_t>& buffer = buffers[i];
    const auto got = logging::FormatBuffer(state, format, buffer);
    const auto wantBytes = expected.Format(buffer);
    const std::string want(wantBytes.begin(), wantBytes.end());
    if (format == 1 && (got.data() != buffer.data() || got.size() != buffer.size())) {
      Fail("Raw did not return the buffer itself", format, i, buffer.size());
    }
    CompareBlock(got, want, runOffset, format, i, buffer.size());
    runOffset += want.size();
    if (state.LineNum != expected.LineNum() || state.PrevCh != expected.PrevCh() || state.RefCh != expected.RefCh()) {
      std::fprintf(stderr, "state after buffer: LineNum %d PrevCh %d RefCh %d, expected %d %d %d\n", state.LineNum,
                   state.PrevCh, state.RefCh, expected.LineNum(), expected.PrevCh(), expected.RefCh());
      Fail("state differs", format, i, buffer.size());
    }
  }
  return 0;
}
