#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/Exporters.h"

namespace logconvert {

// The board's usual DMA buffer size.
inline constexpr std::size_t kDefaultBufferSize = 30720;
// Far above any buffer the board uses; keeps a mistyped size (or a record's
// crafted one) from asking for gigabytes: a Clear All block is ~23 times
// the buffer.
inline constexpr std::size_t kMaxBufferSize = 16 * 1024 * 1024;

inline constexpr std::string_view kStandardStream = "-";

struct Options {
  enum class Action { Convert, Check, Help, Version };
  Action What = Action::Convert;
  std::string Input;
  // kStandardStream: standard output. Derived from Input when not given.
  std::string Output;
  std::uint8_t Format = 0;
  // -f hdf5, edf or wav: an export through the grid instead of a text form.
  std::optional<ExportForm> Export;
  bool Compress = false;
  // -b; none: the run record's, else kDefaultBufferSize.
  std::optional<std::size_t> BufferSize;
  bool Force = false;
  // Check: the report as JSON.
  bool Json = false;
};

// Parses the arguments after the program name. Throws UsageError.
Options ParseOptions(std::span<const std::string_view> args);

std::string_view UsageText();

}  // namespace logconvert
