#pragma once

// Control of the simulated board library (libtarnix.so) for tests and
// benchmarks: which boards exist, scripted failures, injected faults in the
// sample stream, the record of calls, and ways to observe and drive the
// request queue. Every function is safe to call from any thread.
//
// Behaviour of the boards:
// - Requests from PIO_DMAPiongIn complete from the library's one worker
//   thread, in queue order per board; a request whose CancelRequested flag
//   is set completes within a few milliseconds with Result 0, Status 995,
//   even ahead of older requests that are not cancelled.
// - Data flows while the DMA is started, REG_RUN_ENABLE has bit 0x10 set and
//   REG_ACQ_CONTROL has both start bits 0x30000 set.
// - Rate (ADC_SetRate, words per second over all channels; 100000 after a
//   reset): paced mode delivers words at that rate against an absolute time
//   base that restarts whenever data starts to flow or the rate changes; a
//   request completes once its last word is due. 0, negative or NaN: no data
//   (requests wait for stop, cancel or reset). +infinity: as fast as
//   requests arrive, as in unpaced mode.
// - A board's clock may run fast or slow (SetClockErrorPpm; 0 ppm until
//   set): at +200 ppm a paced board delivers words at rate * (1 + 200e-6)
//   per second of the host's steady clock, at -200 ppm at rate *
//   (1 - 200e-6), and WordsSampled counts by that clock too.
// - A request of `count` bytes receives count / 4 words; trailing bytes of a
//   count that is not a multiple of 4 are left alone.
// - PIO_DMAPiongControl takes exactly one byte, DMA_CMD_STOP or
//   DMA_CMD_START (otherwise status 87), and sets *replyLength to the count
//   sent; on a non-zero status it leaves *replyLength and the DMA alone.
//   STOP (and BRD_Reset) complete every outstanding request of the board with
//   Result 0, Status 995, in order, before returning.
// - A paced board that stops sampling (REG_RUN_ENABLE or the start bits
//   cleared, DMA stopped) part-way through the request it is filling keeps
//   the words received so far in that request's buffer; when a stop or a
//   cancel then completes the request with 995, its BytesTransferred reports
//   them (WordsDelivered counts them). A reset discards them.
// - BRD_Reset stops the DMA, clears the registers, range, rate, stream
//   position and request ordinal of the board; scripts, injections, the
//   clock error and the call record stay.
// - An unknown board index gives status 2 from every function (PIO_In32
//   gives 0) and changes nothing.
//
// Sample words: bit 31 clear, bits 20-22 the channel, 16-19 the gain (range
// code & 0xF), 0-15 the signed counts of a sine: channel c runs c + 1 cycles
// every 4096 scans. Channels per scan from REG_ACQ_CONTROL: with bit 11 set
// ((w >> 12) & 7) + 1, otherwise ((w >> 13) & 3) + 1; channels 0 to N-1 in
// turn. The stream position is the index of a word since the board's last
// reset, counting every word delivered in a filled request.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimExport.h"

namespace sim {

struct BoardInfo {
  std::string Name;
  std::uint32_t DeviceId = 0;
  std::uint32_t NameStatus = 0;  // non-zero: BRD_GetNameA returns it and leaves its outputs alone
};

// How a request completes. Fill: the buffer receives the next words of the
// stream and BytesTransferred their size; otherwise the buffer is left alone
// and BytesTransferred is 0.
struct Completion {
  std::uint32_t Result = 1;
  std::uint32_t Status = 0;
  bool Fill = true;

  static constexpr Completion Filled() { return {1, 0, true}; }
  static constexpr Completion Filled18() { return {0, 18, true}; }
  static constexpr Completion Filled757() { return {0, 757, true}; }
  static constexpr Completion Error(std::uint32_t status) { return {0, status, false}; }
  static constexpr Completion WaitFailedNoCode() { return {0, 0, false}; }
  static constexpr Completion Aborted() { return {0, 995, false}; }

  friend bool operator==(const Completion&, const Completion&) = default;
};

// "SimDAQ 1608 (simulated)" 0x1608 and "SimDAQ 1616 (simulated)" 0x1616.
SIM_API std::vector<BoardInfo> DefaultBoards();

// Completes every outstanding request with 995 (so no caller is left
// waiting), then restores the default boards in their reset state, paced
// mode, recording on, no hold, no clock error, and clears scripts,
// injections, the call record and WordsDelivered.
SIM_API void Reset();

// Replaces the boards (outstanding requests complete with 995 first); each
// new board starts in its reset state, with no clock error.
SIM_API void SetBoards(std::vector<BoardInfo> boards);

// Paced (default) or unpaced delivery; a change starts a new time base.
SIM_API void SetPaced(bool paced);

// How far the board's clock is off, in ppm (positive: fast); a call starts
// a new time base, as a new rate does. False, changing nothing, for an
// unknown board or an error that is not finite or would stop the clock or
// run it backwards (-1e6 ppm or below).
SIM_API bool SetClockErrorPpm(std::int64_t board, double ppm);

// While held, no request completes with data (or a scripted completion);
// stop, cancel, reset and CompleteOldest still complete requests. Time keeps
// running, so a paced board delivers what became due once released.
SIM_API void HoldCompletions(bool hold);

// Has the worker complete the oldest outstanding request (over all boards)
// as `completion` and returns once it has; a filled completion takes the
// next words of the stream whether or not data flows. False when none is
// outstanding.
SIM_API bool CompleteOldest(Completion completion);

// Scripts. A request's ordinal counts the board's PIO_DMAPiongIn calls since
// its last reset, from 1, refused ones included. Ordinal scripts apply to
// whichever board reaches the ordinal first and are used once.

// PIO_GetDeviceHandle returns `status` (0: success) and leaves the handle.
SIM_API void ScriptDeviceHandleStatus(std::uint32_t status);
// The next calls sending `command` return these statuses in turn, then 0.
// Replaces what was scripted for the command before.
SIM_API void ScriptDmaCommandStatus(std::uint8_t command, std::vector<std::uint32_t> statuses);
// That request is refused with `status` and not queued (0 removes the script).
SIM_API void ScriptQueueStatus(std::uint64_t requestOrdinal, std::uint32_t status);
// That request completes as `completion` once it is first in the queue and
// data flows: a filled one when its words are due, one without data at once.
SIM_API void ScriptCompletion(std::uint64_t requestOrdinal, Completion completion);
// PIO_In32(REG_DMA_SIZE) returns `value` instead of what was written;
// nullopt restores the read-back.
SIM_API void SetSizeReadback(std::optional<std::uint32_t> value);

// Injections at stream positions, on every board, each time the stream
// passes the position, until Reset. One injection per position: a later one
// replaces an earlier.
// The word at `position` becomes `word` with bit 31 set.
SIM_API void InjectInvalidWord(std::uint64_t position, std::uint32_t word);
// The scan skips a channel at `position`: the word there is the one due at
// position + 1 (the next channel's sample); the words after it are as
// usual, so that channel appears twice in a row. With one channel only the
// counts change.
SIM_API void InjectChannelSlip(std::uint64_t position);

// The record of calls into the library, one entry per call, in the order the
// calls took effect:
//   Function(arguments) -> result
// Board, unit, channels, range codes, byte counts and statuses are decimal;
// register offsets, register values, flags, command bytes and the value
// returned by PIO_In32 are hexadecimal with "0x" and upper-case digits;
// rates are shortest decimal ("100000", "0.5", "inf", "nan"). Pointer
// arguments are left out, command bytes are listed one by one. E.g.
//   BRD_GetHighestBoardIndex() -> 1
//   BRD_GetNameA(0, 64) -> 0
//   BRD_GetDeviceID(0) -> 0
//   BRD_Reset(0) -> 0
//   ADC_SetRange1(0, 0, -1, 3) -> 0
//   ADC_SetRate(0, 0, 100000) -> 0
//   PIO_Out32(0, 0x40, 0x10) -> 0
//   PIO_In32(0, 0x20) -> 0xF00
//   PIO_PollForIRQ(0, 0x0) -> 0
//   PIO_GetDeviceHandle(0) -> 0
//   PIO_DMAPiongControl(0, 0x11) -> 0
//   PIO_DMAPiongIn(0, 30720) -> 997
// Holds at most kCallRecordCapacity entries; later calls are counted in
// CallRecordDropped() instead.
inline constexpr std::size_t kCallRecordCapacity = 1'000'000;
SIM_API std::vector<std::string> CallRecord();
SIM_API std::uint64_t CallRecordDropped();
SIM_API void ClearCallRecord();
SIM_API void SetRecording(bool on);

// Words delivered in filled completions since Reset, all boards.
SIM_API std::uint64_t WordsDelivered();
// How far the board's sampling has gone since its last reset, by its own
// clock: the words of its filled requests, plus, while paced data flows,
// the words due by now that no completion has taken yet (the request being
// filled has received them), or, once sampling has stopped, those that
// request kept. 0 for an unknown board.
SIM_API std::uint64_t WordsSampled(std::int64_t board = 0);
// Requests queued and not yet completed, all boards.
SIM_API std::size_t OutstandingRequests();
// Waits until exactly `count` requests are outstanding; false on timeout.
SIM_API bool WaitForOutstanding(std::size_t count, std::chrono::milliseconds timeout);
// Whether the board's DMA is started (false for an unknown board).
SIM_API bool DmaStarted(std::int64_t board = 0);

}  // namespace sim
