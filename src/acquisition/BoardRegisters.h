#pragma once

#include <cstdint>

namespace acquisition {

// The board's registers as the program uses them (byte offsets for
// PIO_Out32 / PIO_In32), and the values written to them.
inline constexpr std::uint32_t REG_DMA_SIZE = 0x20;
inline constexpr std::uint32_t REG_ACQ_CONTROL = 0x38;
inline constexpr std::uint32_t REG_RUN_ENABLE = 0x40;

inline constexpr std::uint32_t ACQ_START_BITS = 0x30000;
inline constexpr std::uint32_t RUN_ENABLE_START = 0x10;
inline constexpr std::uint32_t DMA_SIZE_REQUEST = 0xF00;
inline constexpr std::uint32_t DMA_SIZE_UNIT = 8;

// The one-byte DMA commands.
inline constexpr std::uint8_t DMA_CMD_STOP = 0x10;
inline constexpr std::uint8_t DMA_CMD_START = 0x11;

}  // namespace acquisition
