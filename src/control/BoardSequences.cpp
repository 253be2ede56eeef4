#include "control/BoardSequences.h"

#include <chrono>
#include <string>
#include <thread>

#include "acquisition/BoardRegisters.h"
#include "acquisition/DmaCommand.h"
#include "acquisition/Tarnix.h"
#include "platform/StatusCodes.h"

namespace control {
namespace {

using namespace acquisition;

constexpr std::uint32_t kSmallestDMADataSize = 2048;

// At least 1 ms for the board to act on what it was just told: a reset to
// settle before its registers are written, the run-enable write of a stop
// to take effect before the acquisition control word changes.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Upper-case hex, zero-padded to at least `width` digits.
std::string Hex(std::uint32_t value, int width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

void AppendError(RunLogTarget& window, std::uint32_t status, const char* what) {
  window.AppendLog("Error " + std::to_string(status) + " " + what + ".");
}

}  // namespace

bool StopDmaBeforeRun(RunLogTarget& window, std::int64_t board) {
  const std::uint32_t status = SendDMACommand(board, kDmaStop);
  if (status == platform::kStatusOk || status == platform::kStatusNotRunning) return true;
  AppendError(window, status, "stopping");
  return false;
}

void ResetBoard(std::int64_t board) {
  BRD_Reset(board);
  Pause();
}

bool ProbeDMADataSize(RunLogTarget& window, std::int64_t board, std::uint32_t& dmaDataSize) {
  PIO_Out32(board, REG_DMA_SIZE, DMA_SIZE_REQUEST);
  dmaDataSize = PIO_In32(board, REG_DMA_SIZE) * DMA_SIZE_UNIT;  // wraps like the board's 32 bits
  window.AppendLog("DMADataSize = " + Hex(dmaDataSize, 1));
  if (dmaDataSize >= kSmallestDMADataSize) return true;
  window.AppendLog("DMADataSize is too small.");
  return false;
}

void SetRangeAndRate(std::int64_t board, std::uint32_t rangeIndex, double rateHz) {
  ADC_SetRange1(board, 0, -1, rangeIndex);
  ADC_SetRate(board, 0, rateHz);
}

// Bit 11 set for single-ended; the channel count less one from bit 12, or
// from bit 13 for differential.
std::uint32_t ComposeAcqControlWord(std::uint32_t channelCount, bool differential) {
  if (differential) return (0x8CEEu & ~0x800u) | ((channelCount - 1) << 13);
  return 0x8CEEu | 0x800u | ((channelCount - 1) << 12);
}

std::uint32_t ScanChannelsOf(std::uint32_t acqControlWord) {
  const bool singleEnded = (acqControlWord & 0x800u) != 0;
  return singleEnded ? ((acqControlWord >> 12) & 7u) + 1 : ((acqControlWord >> 13) & 3u) + 1;
}

void StartDma(RunLogTarget& window, std::int64_t board) {
  const std::uint32_t status = SendDMACommand(board, kDmaStart);
  if (status != platform::kStatusOk) AppendError(window, status, "starting");
}

void WriteStartValues(RunLogTarget& window, std::int64_t board, std::uint32_t acqControlWord) {
  const std::uint32_t start = acqControlWord | ACQ_START_BITS;
  const std::uint32_t stop = acqControlWord & ~ACQ_START_BITS;
  window.AppendLog("Start/Stop = " + Hex(start, 5) + "/" + Hex(stop, 5));
  PIO_Out32(board, REG_RUN_ENABLE, RUN_ENABLE_START);
  PIO_Out32(board, REG_ACQ_CONTROL, start);
}

bool StopAcquisition(RunLogTarget& window, std::int64_t board, std::uint32_t acqControlWord) {
  PIO_Out32(board, REG_RUN_ENABLE, 0);
  PIO_PollForIRQ(board, 0);
  Pause();
  PIO_Out32(board, REG_ACQ_CONTROL, acqControlWord);
  PIO_PollForIRQ(board, 0);
  const std::uint32_t status = SendDMACommand(board, kDmaStop);
  if (status == platform::kStatusOk) return true;
  AppendError(window, status, "stopping");
  return false;
}

}  // namespace control
