#include "acquisition/DmaCommand.h"

#include <algorithm>
#include <string>

#include "acquisition/Tarnix.h"

namespace acquisition {

std::uint32_t SendDMACommand(std::int64_t boardIndex, std::string_view command) {
  // The library takes a writable buffer and may shorten the reply in place.
  std::string buffer(command);
  const auto count = static_cast<std::uint32_t>(buffer.size());
  std::uint32_t replyLength = count;
  const std::uint32_t status =
      PIO_DMAPiongControl(boardIndex, reinterpret_cast<std::uint8_t*>(buffer.data()), count, &replyLength);
  buffer.resize(std::min(replyLength, count));  // the reply is not used
  return status;
}

}  // namespace acquisition
