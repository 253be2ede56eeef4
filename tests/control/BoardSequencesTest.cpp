/*
 * Checks the board's register and DMA sequences against the simulated board, comparing exact log
 * lines and, where order matters, the exact list of calls. The simulator's state is shared by the
 * whole process, so each case resets it, scripts what the board will answer, runs one sequence
 * with a fresh FakeWindow and then compares. Scripting has to follow the reset, which would
 * otherwise discard it.
 */
#include "control/BoardSequences.h"

#include <gtest/gtest.h>

#include "sim/SimControl.h"
#include "support/FakeWindow.h"

namespace control {
namespace {

using testing_support::FakeWindow;

TEST(ComposeAcqControlWord, ChannelsAndInputMode) {
  // Each further single-ended channel adds 0x1000; a differential one adds 0x2000 and wraps after
  // four, so n = 5 gives 0x84EE again.
  const std::uint32_t singleEnded[8] = {0x8CEE, 0x9CEE, 0xACEE, 0xBCEE, 0xCCEE, 0xDCEE, 0xECEE, 0xFCEE};
  // 5 to 8 differential channels give the words of 1 to 4.
  const std::uint32_t differential[8] = {0x84EE, 0xA4EE, 0xC4EE, 0xE4EE, 0x84EE, 0xA4EE, 0xC4EE, 0xE4EE};
  for (std::uint32_t n = 1; n <= 8; ++n) {
    EXPECT_EQ(ComposeAcqControlWord(n, false), singleEnded[n - 1]) << n;
    EXPECT_EQ(ComposeAcqControlWord(n, true), differential[n - 1]) << n;
  }
}

TEST(WriteStartValues, LineAndRegisters) {
  // The start value is the word with 0x30000 set, the stop value the bare word: 0xFCEE gives 3FCEE
  // and 0FCEE, both padded to five digits.
  const struct { std::uint32_t word; const char* line; } cases[] = {
      {0xFCEE, "Start/Stop = 3FCEE/0FCEE"},
      {0x8CEE, "Start/Stop = 38CEE/08CEE"},
      {0xE4EE, "Start/Stop = 3E4EE/0E4EE"},
  };
  for (const auto& c : cases) {
    sim::Reset();
    FakeWindow window;
    WriteStartValues(window, 0, c.word);
    EXPECT_EQ(window.Log, std::vector<std::string>{c.line});
    char acq[64];
    std::snprintf(acq, sizeof acq, "PIO_Out32(0, 0x38, 0x%X) -> 0", c.word | 0x30000);
    EXPECT_EQ(sim::CallRecord(), (std::vector<std::string>{"PIO_Out32(0, 0x40, 0x10) -> 0", acq}));
  }
}

TEST(ProbeDMADataSize, ReadBackTimesEightWithItsLimit) {
  // The limit lies between 255 * 8 = 2040, refused, and 256 * 8 = 2048, accepted. In the last row
  // (2^29 + 256) * 8 is 2^32 + 2048, which leaves 2048 in 32 bits.
  const struct { std::uint32_t readBack; bool ok; std::vector<std::string> lines; std::uint32_t size; } cases[] = {
      {0xF00, true, {"DMADataSize = 7800"}, 30720},
      {256, true, {"DMADataSize = 800"}, 2048},
      {255, false, {"DMADataSize = 7F8", "DMADataSize is too small."}, 2040},
      {0, false, {"DMADataSize = 0", "DMADataSize is too small."}, 0},
      {(1u << 29) + 256, true, {"DMADataSize = 800"}, 2048},  // the product wraps
  };
  for (const auto& c : cases) {
    sim::Reset();
    sim::SetSizeReadback(c.readBack);
    FakeWindow window;
    // Starts at a value no case expects, so the zero row proves that the size is stored even when
    // the probe fails.
    std::uint32_t size = 1;
    EXPECT_EQ(ProbeDMADataSize(window, 0, size), c.ok) << c.readBack;
    EXPECT_EQ(window.Log, c.lines);
    EXPECT_EQ(size, c.size);
  }
  sim::Reset();
}

TEST(DmaStatuses, BeforeARunAtStartAndAtStop) {
  const struct {
    const char* name;
    std::uint8_t command;
    std::uint32_t status;
    // A plain function pointer, so the lambdas capture nothing. StartDma's row returns true
    // itself: only its log line is really tested.
    bool (*sequence)(FakeWindow&);
    bool ok;
    std::vector<std::string> lines;
  } cases[] = {
      {"1229 before a run is success", 0x10, 1229, [](FakeWindow& w) { return StopDmaBeforeRun(w, 0); }, true, {}},
      {"other codes before a run fail", 0x10, 5, [](FakeWindow& w) { return StopDmaBeforeRun(w, 0); }, false, {"Error 5 stopping."}},
      {"1229 at stop fails", 0x10, 1229, [](FakeWindow& w) { return StopAcquisition(w, 0, 0xFCEE); }, false, {"Error 1229 stopping."}},
      {"all bits set is unsigned", 0x10, 0xFFFFFFFFu, [](FakeWindow& w) { return StopAcquisition(w, 0, 0xFCEE); }, false, {"Error 4294967295 stopping."}},
      {"a failed start is only reported", 0x11, 0xFFFFFFFFu, [](FakeWindow& w) { StartDma(w, 0); return true; }, true, {"Error 4294967295 starting."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Reset();
    sim::ScriptDmaCommandStatus(c.command, {c.status});
    FakeWindow window;
    EXPECT_EQ(c.sequence(window), c.ok);
    EXPECT_EQ(window.Log, c.lines);
  }
  sim::Reset();
}

TEST(StopAcquisition, WritesInOrderEvenWhenTheStopFails) {
  // The DMA stop comes last, so status 31 changes only the final recorded result; the four
  // register steps before it stay the same.
  for (const std::uint32_t status : {0u, 31u}) {
    sim::Reset();
    sim::ScriptDmaCommandStatus(0x10, {status});
    FakeWindow window;
    StopAcquisition(window, 0, 0xFCEE);
    EXPECT_EQ(sim::CallRecord(), (std::vector<std::string>{
                                     "PIO_Out32(0, 0x40, 0x0) -> 0",
                                     "PIO_PollForIRQ(0, 0x0) -> 0",
                                     "PIO_Out32(0, 0x38, 0xFCEE) -> 0",
                                     "PIO_PollForIRQ(0, 0x0) -> 0",
                                     "PIO_DMAPiongControl(0, 0x10) -> " + std::to_string(status),
                                 }));
  }
  sim::Reset();
}

}  // namespace
}  // namespace control
