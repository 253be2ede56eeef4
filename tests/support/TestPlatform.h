#pragma once

namespace testing_support {

// The Windows test programs run under Wine on a shared Linux machine: their
// timing says nothing about Windows, so cases that judge timing are left to
// the Linux build.
inline constexpr bool kTimingIsJudged = !LOGGER_TESTS_UNDER_WINE;

// On Windows a request's completion status travels through the system's
// OVERLAPPED record as an NTSTATUS of the Win32 facility, which carries
// 16-bit error codes; a code with its top bit set cannot arrive that way.
inline constexpr bool kFullWidthCompletionCodes = !LOGGER_TESTS_UNDER_WINE;

}  // namespace testing_support
