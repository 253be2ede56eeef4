#pragma once

#include <cstdint>
#include <string_view>

#include "acquisition/BoardRegisters.h"

namespace acquisition {

// The one-byte commands as the text SendDMACommand takes.
inline constexpr std::string_view kDmaStop{"\x10", 1};
inline constexpr std::string_view kDmaStart{"\x11", 1};
static_assert(kDmaStop[0] == DMA_CMD_STOP && kDmaStart[0] == DMA_CMD_START);

// Sends `command` to the board's DMA engine through PIO_DMAPiongControl and
// returns its status (0 for success).
std::uint32_t SendDMACommand(std::int64_t boardIndex, std::string_view command);

}  // namespace acquisition
