#pragma once

#include <cstdint>

namespace platform {

// 32-bit status codes with a fixed role in the program; 0 is success.
inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kStatusOutOfMemory = 8;       // a buffer, record or list could not be had
inline constexpr std::uint32_t kStatusCompletedShort = 18;   // a completion counted as success
inline constexpr std::uint32_t kStatusWaitFailed = 31;       // a failed wait that gave no code
inline constexpr std::uint32_t kStatusCompletedPartly = 757; // a completion counted as success
inline constexpr std::uint32_t kStatusAborted = 995;         // ended on a stop request
inline constexpr std::uint32_t kStatusPending = 997;         // a request queued and pending
inline constexpr std::uint32_t kStatusNotRunning = 1229;     // accepted from the stop before a run
inline constexpr std::uint32_t kStatusInternalError = 1359;  // an error of the program's own, told in words

}  // namespace platform
