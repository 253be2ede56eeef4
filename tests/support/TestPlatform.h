#pragma once

namespace testing_support {

// On Windows a request's completion status travels through the system's
// OVERLAPPED record as an NTSTATUS of the Win32 facility, which carries
// 16-bit error codes; a code with its top bit set cannot arrive that way.
inline constexpr bool kFullWidthCompletionCodes = !LOGGER_TESTS_UNDER_WINE;

// Windows refuses to put another file in the place of one that is open,
// even with the delete sharing a recording is read with: there a reader's
// file cannot be replaced beneath it, and the cases that do so are left to
// POSIX. Cut short or grown it can be, on every system.
inline constexpr bool kOpenRecordingsCanBeReplaced = !LOGGER_TESTS_ON_WINDOWS;
inline constexpr const char* kOpenRecordingsStay = "Windows refuses to put another file in the place of an open one";

// Windows refuses another program's cut of a log file being written (it is
// opened without write sharing, and a cut needs write access); POSIX lets
// it happen, and the writer must notice.
inline constexpr bool kOpenLogFilesCanBeCut = !LOGGER_TESTS_ON_WINDOWS;

// Windows refuses to delete a log file being written, or to remove its
// folder (it is opened without delete sharing); POSIX lets both happen, and
// the writer must notice.
inline constexpr bool kOpenLogFilesCanBeDeleted = !LOGGER_TESTS_ON_WINDOWS;

// Windows refuses to write a file, cut it short, or put another in its
// place, while it is open to read without write sharing, as logconvert
// opens its input (shared for reading and deleting); POSIX lets all of it
// happen, and the reader must notice.
inline constexpr bool kOpenInputsRefuseWriters = LOGGER_TESTS_ON_WINDOWS;

}  // namespace testing_support
