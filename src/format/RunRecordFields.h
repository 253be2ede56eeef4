/*
 * Gives the writer and the readers of a run record one set of spellings: the suffix of its file,
 * the event names, the keys of their fields and the fixed values some fields take. Nothing here
 * runs; the two sides agree because they compile the same constants. Records already on disk hold
 * the literal text, so changing a string makes new readers miss that event or field in older
 * files.
 */
#pragma once

#include <string_view>

// The run record's vocabulary (docs/run-record.md), written by the logger
// and read back by every reader: the only place its names are spelled.
namespace format::record {

inline constexpr int kVersion = 1;
// Appended to the log file's own name.
inline constexpr std::string_view kSuffix = ".run.jsonl";

// Every line.
inline constexpr std::string_view kEvent = "event";
// This key and `mono` stand on every line, so an event with a further time of its own needs
// another key, such as `system_utc`, `utc_end` or `last_buffer_mono`; the same key twice in one
// JSON object would be ambiguous.
inline constexpr std::string_view kUtc = "utc";
inline constexpr std::string_view kMono = "mono";

// Events.
inline constexpr std::string_view kStart = "start";
// A value of `event`, not a key; `log_file` is a field of the start event and has nothing to do
// with this one.
inline constexpr std::string_view kLog = "log";
inline constexpr std::string_view kClock = "clock";
inline constexpr std::string_view kProgress = "progress";
inline constexpr std::string_view kWarning = "warning";
inline constexpr std::string_view kHalt = "halt";
inline constexpr std::string_view kEnd = "end";

// start
inline constexpr std::string_view kRecordVersion = "record_version";
inline constexpr std::string_view kProgram = "program";
// Easily mistaken for `record_version`: both are keys of the same start event.
inline constexpr std::string_view kProgramVersion = "version";
inline constexpr std::string_view kLogFile = "log_file";
inline constexpr std::string_view kBoardIndex = "board_index";
inline constexpr std::string_view kBoardName = "board_name";
inline constexpr std::string_view kRangeIndex = "range_index";
inline constexpr std::string_view kRange = "range";
inline constexpr std::string_view kFullScaleVolts = "full_scale_volts";
inline constexpr std::string_view kDifferential = "differential";
inline constexpr std::string_view kChannelsTyped = "channels_typed";
inline constexpr std::string_view kScanChannels = "scan_channels";
inline constexpr std::string_view kRateTyped = "rate_typed";
inline constexpr std::string_view kWordRate = "word_rate";
inline constexpr std::string_view kFormatCode = "format_code";
inline constexpr std::string_view kFormat = "format";
inline constexpr std::string_view kBufferBytes = "buffer_bytes";
inline constexpr std::string_view kBufferSeconds = "buffer_seconds";
inline constexpr std::string_view kLocalStart = "local_start";

// log, warning, halt
inline constexpr std::string_view kText = "text";
// Which values can stand here depends on the line's event, a warning cause or a halt cause, so
// `event` has to be read first.
inline constexpr std::string_view kCause = "cause";

// clock
inline constexpr std::string_view kSystemUtc = "system_utc";
inline constexpr std::string_view kOffsetSeconds = "offset_seconds";

// progress
inline constexpr std::string_view kWordsHanded = "words_handed";
inline constexpr std::string_view kWordsWritten = "words_written";
inline constexpr std::string_view kWordsDurable = "words_durable";
inline constexpr std::string_view kLastBufferMono = "last_buffer_mono";
inline constexpr std::string_view kWordsAtLastBuffer = "words_at_last_buffer";
inline constexpr std::string_view kMaxBacklog = "max_backlog";

// end (kWordsWritten too)
inline constexpr std::string_view kHow = "how";
inline constexpr std::string_view kWordsReceived = "words_received";
inline constexpr std::string_view kBuffers = "buffers";
inline constexpr std::string_view kDurable = "durable";
inline constexpr std::string_view kLocalEnd = "local_end";
inline constexpr std::string_view kUtcEnd = "utc_end";

// Warning causes.
inline constexpr std::string_view kDiskSlow = "disk_slow";
// Warning causes are kept apart from the values of `how`, since a warning does not end a run:
// `disk_slow` and `halt_disk` are different strings for that reason.
inline constexpr std::string_view kMemoryOnly = "memory_only";

// Halt causes, and how a run ended (an end's `how` is a halt's cause when
// the run was halted).
inline constexpr std::string_view kHowStop = "stop";
inline constexpr std::string_view kHowClosed = "closed";
inline constexpr std::string_view kHowSignal = "signal";
// A run halted with this cause carries the same string in its end's `how`, so the two lines
// compare as they stand. A new halt cause is therefore also a new way for a run to end, which code
// that tells the endings apart has to handle.
inline constexpr std::string_view kHowHaltBacklog = "halt_backlog";
inline constexpr std::string_view kHowHaltDisk = "halt_disk";
inline constexpr std::string_view kHowWriteFailed = "write_failed";
inline constexpr std::string_view kHowDeleted = "deleted";
inline constexpr std::string_view kHowCutShort = "cut_short";
inline constexpr std::string_view kHowWorkerFailed = "worker_failed";
inline constexpr std::string_view kHowAbandoned = "abandoned";

}  // namespace format::record
