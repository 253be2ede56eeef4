/*
 * Builds lookup tables of short ready-made text pieces, each packed into one integer, on the first
 * call of each function; later calls return the same table.
 */
#include "logging/TextTables.h"

#include <memory>
#include <string>

namespace logging::tables {
namespace {

// The length sits in the top byte and the characters fill up from the lowest, so a text may have
// at most 7: ",5" packs to 0x020000000000352C.
PackedText Pack(const std::string& text) {
  PackedText packed = static_cast<PackedText>(text.size()) << 56;
  for (std::size_t i = 0; i < text.size(); ++i) {
    packed |= static_cast<PackedText>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return packed;
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

const std::array<PackedText, 65536>& CommaCounts() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<PackedText, 65536>>();
    for (unsigned v = 0; v < 65536; ++v) {
      // The index is the sample's 16-bit pattern: 65535 gives ",-1", and ",-32768" just fits.
      const int counts = v < 32768 ? static_cast<int>(v) : static_cast<int>(v) - 65536;
      (*t)[v] = Pack(std::string(1, ',').append(std::to_string(counts)));
    }
    return t;
  }();
  return *table;
}

const std::array<PackedText, 2048>& GainAndTopByte() {
  static const auto table = [] {
    std::array<PackedText, 2048> t{};
    for (unsigned top = 0; top < 128; ++top) {
      for (unsigned gain = 0; gain < 16; ++gain) {
        const std::string text = std::to_string(gain) + ",\"" + kHexDigits[top >> 4] + kHexDigits[top & 15] + "\"";
        // Top byte 0x12 with gain 3 is entry 0x123 and holds 3,"12".
        t[top << 4 | gain] = Pack(text);
      }
    }
    return t;
  }();
  return table;
}

}  // namespace logging::tables
