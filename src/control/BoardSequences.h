#pragma once

#include <cstdint>

#include "control/RunLogTarget.h"

namespace control {

// The board programming steps of a run. Each appends its run-log lines
// through `window` as it goes; statuses are written as unsigned decimal.
// Every board call passes `board` first.

// DMA stop before a run: 0 and 1229 are success; otherwise "Error N stopping.".
bool StopDmaBeforeRun(RunLogTarget& window, std::int64_t board);

// Resets the board and pauses at least 1 ms.
void ResetBoard(std::int64_t board);

// Requests the DMA size and reads back what the board keeps; the size in
// bytes is 8 times the read-back (modulo 2^32). Writes "DMADataSize = " and
// the size in hex; below 2048 also "DMADataSize is too small." and fails.
bool ProbeDMADataSize(RunLogTarget& window, std::int64_t board, std::uint32_t& dmaDataSize);

void SetRangeAndRate(std::int64_t board, std::uint32_t rangeIndex, double rateHz);

// The acquisition control word for 1 to 8 channels, single-ended or differential.
std::uint32_t ComposeAcqControlWord(std::uint32_t channelCount, bool differential);

// The channels a scan holds as the board reads `acqControlWord`: with the
// single-ended bit (0x800) three bits from bit 12, otherwise two from bit
// 13, so a differential word made for more than 4 channels scans fewer.
std::uint32_t ScanChannelsOf(std::uint32_t acqControlWord);

// DMA start; a failure is only reported ("Error N starting.").
void StartDma(RunLogTarget& window, std::int64_t board);

// "Start/Stop = " line, run enable, then the control word with the start bits.
void WriteStartValues(RunLogTarget& window, std::int64_t board, std::uint32_t acqControlWord);

// Run enable off, interrupt polls around the control word without the start
// bits, then the DMA stop, of which only 0 is success ("Error N stopping.").
bool StopAcquisition(RunLogTarget& window, std::int64_t board, std::uint32_t acqControlWord);

}  // namespace control
