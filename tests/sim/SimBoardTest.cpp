#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/BoardRegisters.h"
#include "acquisition/Tarnix.h"
#include "format/SampleWord.h"
#include "platform/AsyncIo.h"
#include "platform/StatusCodes.h"
#include "sim/SampleGenerator.h"
#include "sim/SimControl.h"
#include "support/PollUntil.h"

namespace {

using namespace acquisition;

constexpr auto kHangGuard = testing_support::kHangDeadline;  // only ever reached when something is broken
// Fills each transfer buffer before use, so that a word the library never wrote can be told from
// one it did.
constexpr std::uint32_t kUntouched = 0xAAAAAAAAu;
// Used for requests on both boards and not taken from PIO_GetDeviceHandle; it is the record's
// address that tells one request from another.
constexpr platform::DeviceHandle kDevice = 0x7100;
// As a rate, positive infinity means that data is not held back by a clock; the negated value is a
// rate without meaning and delivers nothing.
constexpr double kUnpaced = std::numeric_limits<double>::infinity();
// Acquisition register bit that selects the channel field: with it set, the channel count less one
// sits in bits 12 to 14; with it clear, in bits 13 and 14.
constexpr std::uint32_t kSingleEnded = 0x800;

// Outcome of one request. The byte count matters on failure too, since a stopped request can hold
// part of its data, and `error` may be 0 although `ok` is false when a wait fails without a code.
struct Collected {
  bool ok;
  std::uint32_t error;  // LastError() on failure
  std::uint32_t bytes;
};

// One request made the way the program makes it: a zeroed record with a
// completion event, collected with GetOverlappedResult.
//
// The library publishes Completed before it signals the event, so the
// event may only be closed (or the record reused) once the signal has been
// seen; the transfer waits for the signal, not just for Completed.
class Transfer {
 public:
  // Rounds the buffer up to whole words, so 5 bytes give (5 + 3) / 4 = 2 words, while the request
  // itself still asks for the exact byte count.
  explicit Transfer(std::uint32_t bytes) : bytes_(bytes), words_((bytes + 3) / 4, kUntouched) {}
  // While a request is queued the library holds the addresses of the record and the buffer, so the
  // object must stay where it is. With copying deleted there is no move either; containers that
  // grow have to hold pointers.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // Never leave the library a request whose memory is gone.
  ~Transfer() {
    // Only a request that was accepted and not yet seen to complete needs cancelling; a refused or
    // collected one is no longer the library's.
    if (waiting_) {
      platform::CancelIo(kDevice, &overlapped_);
      // Takes the signal before the event member is destroyed. It is skipped if completion was
      // never seen, because this call would then wait without end.
      if (WaitSignal()) platform::GetOverlappedResult(0, &overlapped_, nullptr, true);
    }
  }

  // May be called again once the earlier request has completed. The record starts afresh each
  // time, but the buffer keeps the words of the previous round until new ones overwrite them.
  std::uint32_t Queue(std::int64_t board = 0) {
    overlapped_ = TOverlapped{};
    // Has to follow the zeroing above, which would otherwise wipe the event out of the record.
    event_.AttachTo(&overlapped_);
    const std::uint32_t status = PIO_DMAPiongIn(board, words_.data(), bytes_, &overlapped_);
    // Pending and 0 both count as accepted. Any other status means the library did not take the
    // request, so the destructor must not cancel or wait for it.
    waiting_ = status == platform::kStatusPending || status == 0;
    return status;
  }

  // Waits for completion, then lets GetOverlappedResult take the signal and report the outcome. A
  // failed result is returned rather than flagged, since many tests expect one.
  Collected Collect() {
    EXPECT_TRUE(WaitSignal()) << "request never completed";
    std::uint32_t bytes = 0;
    const bool ok = platform::GetOverlappedResult(kDevice, &overlapped_, &bytes, true);
    // LastError is read straight after the failing call, before another call can replace it, and
    // the byte count is passed on in either case.
    return {ok, ok ? 0 : platform::LastError(), bytes};
  }

  // Looks without waiting and leaves `waiting_` alone, so the signal still has to be taken by
  // Collect or the destructor.
  bool Completed() const { return platform::HasCompleted(&overlapped_); }
  // Only asks for the cancellation; the outcome arrives as an ordinary completion, which Collect
  // reports as aborted.
  void Cancel() { platform::CancelIo(kDevice, &overlapped_); }
  const TOverlapped& Record() const { return overlapped_; }
  const std::vector<std::uint32_t>& Words() const { return words_; }

 private:
  // Waits until the request has completed, for GetOverlappedResult to take
  // its signal (it waits for the signal itself); false if it never did
  // (only ever when something is broken).
  bool WaitSignal() {
    if (!testing_support::PollUntil([this] { return platform::HasCompleted(&overlapped_); }, kHangGuard)) {
      return false;
    }
    // Both callers go straight on to GetOverlappedResult, which takes the signal itself, so from
    // here the destructor has nothing left to cancel.
    waiting_ = false;
    return true;
  }

  std::uint32_t bytes_;
  // Never resized after construction, so the pointer handed to the library stays valid for as long
  // as the object lives.
  std::vector<std::uint32_t> words_;
  platform::CompletionEvent event_;
  TOverlapped overlapped_{};
  bool waiting_ = false;  // queued and its signal not yet seen
};

// Sends a single command byte and returns the status alone; tests that care about the reply value
// call PIO_DMAPiongControl directly.
std::uint32_t Dma(std::int64_t board, std::uint8_t command) {
  std::uint32_t reply = 1;
  return PIO_DMAPiongControl(board, &command, 1, &reply);
}

// Everything data needs but the DMA start.
void Configure(std::int64_t board, double rate, std::uint32_t acquisition = 0, std::uint32_t range = 0) {
  // A failing ASSERT leaves only this helper, not the test that called it; the macro also requires
  // the function to return void.
  ASSERT_EQ(ADC_SetRange1(board, 0, -1, range), 0u);
  ASSERT_EQ(ADC_SetRate(board, 0, rate), 0u);
  ASSERT_EQ(PIO_Out32(board, REG_ACQ_CONTROL, acquisition | ACQ_START_BITS), 0u);
  // Written last, so range, rate and channel scan are already in place when the board is allowed
  // to run.
  ASSERT_EQ(PIO_Out32(board, REG_RUN_ENABLE, RUN_ENABLE_START), 0u);
}

// Data flows once run enable is set, the DMA is started and the rate has a meaning; this does all
// of it, with the DMA start last.
void Stream(std::int64_t board, double rate, std::uint32_t acquisition = 0, std::uint32_t range = 0) {
  Configure(board, rate, acquisition, range);
  ASSERT_EQ(Dma(board, DMA_CMD_START), 0u);
}

// Returns after the worker has looked at every board at least once since
// the call: it serves the boards in turn, board 0 before board 1, so a
// request on board 1 (streaming unpaced) completing means whatever board 0
// could have completed by then has been.
void AfterWorkerPass() {
  Stream(1, kUnpaced);
  // One word is the smallest request that can show the pass. It counts in sim::WordsDelivered,
  // which tests that check that total have to allow for.
  Transfer probe(4);
  ASSERT_EQ(probe.Queue(1), platform::kStatusPending);
  ASSERT_TRUE(probe.Collect().ok);
}

// Computes what a board should deliver from word `from` of its stream, counted from 0 at the start
// of streaming. It uses a fresh generator, so the result does not depend on the state of the
// simulated board.
std::vector<std::uint32_t> ExpectedStream(std::uint32_t acquisition, std::uint32_t range, std::uint64_t from,
                                          std::size_t count) {
  sim::SampleGenerator generator;
  // Only the low four bits of the range are the gain: a range of 0x25 gives gain 5.
  generator.Configure(sim::SampleGenerator::ChannelsFor(acquisition), range & 0xF);
  std::vector<std::uint32_t> words(count);
  generator.Fill(from, words.data(), count);
  return words;
}

// `count` must not exceed the number of words in the buffer.
std::vector<std::uint32_t> Head(const Transfer& t, std::size_t count) {
  return {t.Words().begin(), t.Words().begin() + static_cast<std::ptrdiff_t>(count)};
}

// Resets on both sides of a test: before, so it starts from default boards, and after, so no
// stream, hold or script stays active. Transfers local to a test body are destroyed before
// TearDown runs.
class sim_board : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }
};

TEST_F(sim_board, ListsBoardsWithNamesAndIds) {
  // The highest index is one less than the number of boards, so two boards give 1 and, further
  // down, an empty list gives -1.
  EXPECT_EQ(BRD_GetHighestBoardIndex(), 1);
  const auto defaults = sim::DefaultBoards();
  ASSERT_EQ(defaults.size(), 2u);
  for (std::int64_t board = 0; board < 2; ++board) {
    const auto& info = defaults[static_cast<std::size_t>(board)];
    std::array<char, 64> name{};
    std::uint32_t length = 0;
    ASSERT_EQ(BRD_GetNameA(board, name.size(), name.data(), &length), 0u);
    EXPECT_EQ(std::string(name.data(), length), info.Name);
    std::uint32_t id = 0;
    ASSERT_EQ(BRD_GetDeviceID(board, &id), 0u);
    EXPECT_EQ(id, info.DeviceId);
  }
  EXPECT_EQ(defaults[0].DeviceId, 0x1608u);
  EXPECT_EQ(defaults[1].DeviceId, 0x1616u);

  // A short buffer gets what fits, no terminator, and the full length.
  std::array<char, 8> shortName;
  shortName.fill('#');
  std::uint32_t length = 0;
  ASSERT_EQ(BRD_GetNameA(0, 6, shortName.data(), &length), 0u);
  // Six of the eight characters were offered; the two '#' left behind show that neither text nor a
  // terminator went past them.
  EXPECT_EQ(std::string(shortName.data(), 8), "SimDAQ##");
  EXPECT_EQ(length, defaults[0].Name.size());

  sim::SetBoards({});
  EXPECT_EQ(BRD_GetHighestBoardIndex(), -1);
}

TEST_F(sim_board, AScriptedNameStatusLeavesTheOutputsAlone) {
  // The third value is the status BRD_GetNameA returns for that board. The board still counts in
  // the highest index and still answers for its device ID.
  sim::SetBoards({{"Good", 0x10, 0}, {"Broken", 0x20, 1784}});
  EXPECT_EQ(BRD_GetHighestBoardIndex(), 1);
  std::array<char, 16> name;
  name.fill('#');
  std::uint32_t length = 77;
  EXPECT_EQ(BRD_GetNameA(1, name.size(), name.data(), &length), 1784u);
  EXPECT_EQ(name[0], '#');
  EXPECT_EQ(length, 77u);
  std::uint32_t id = 0;
  EXPECT_EQ(BRD_GetDeviceID(1, &id), 0u);
  EXPECT_EQ(id, 0x20u);
}

TEST_F(sim_board, AnUnknownBoardFailsEveryCallAndChangesNothing) {
  // One below the first board, one past the last, and a value whose low 32 bits are zero: cut down
  // to 32 bits, that last one would wrongly reach board 0.
  for (const std::int64_t board : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{1} << 40}) {
    SCOPED_TRACE(board);
    std::array<char, 16> name;
    name.fill('#');
    std::uint32_t length = 77;
    std::uint32_t id = 77;
    TarnixDeviceHandle handle = 77;
    std::uint8_t command = DMA_CMD_START;
    std::uint32_t reply = 77;
    Transfer transfer(64);
    EXPECT_NE(BRD_GetNameA(board, name.size(), name.data(), &length), 0u);
    EXPECT_NE(BRD_GetDeviceID(board, &id), 0u);
    EXPECT_NE(BRD_Reset(board), 0u);
    EXPECT_NE(ADC_SetRange1(board, 0, -1, 3), 0u);
    EXPECT_NE(ADC_SetRate(board, 0, 1000.0), 0u);
    EXPECT_NE(PIO_Out32(board, REG_RUN_ENABLE, RUN_ENABLE_START), 0u);
    // This call returns the register value and has no status, so an unknown board can only read as
    // 0.
    EXPECT_EQ(PIO_In32(board, REG_RUN_ENABLE), 0u);
    EXPECT_NE(PIO_PollForIRQ(board, 0), 0u);
    EXPECT_NE(PIO_GetDeviceHandle(board, &handle), 0u);
    EXPECT_NE(PIO_DMAPiongControl(board, &command, 1, &reply), 0u);
    EXPECT_NE(transfer.Queue(board), 0u);
    EXPECT_EQ(name[0], '#');
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(reply, 77u);
    // A refused request must not be counted as outstanding, or a later stop would complete a
    // record the library never accepted.
    EXPECT_EQ(sim::OutstandingRequests(), 0u);
  }
  // Nothing reached the real boards.
  EXPECT_EQ(PIO_In32(0, REG_RUN_ENABLE), 0u);
  EXPECT_EQ(PIO_In32(1, REG_RUN_ENABLE), 0u);
  EXPECT_FALSE(sim::DmaStarted(0));
}

TEST_F(sim_board, RegistersReadBackUntilReset) {
  const std::array<std::pair<std::uint32_t, std::uint32_t>, 4> writes{
      {{REG_DMA_SIZE, DMA_SIZE_REQUEST}, {REG_ACQ_CONTROL, 0x3B800}, {REG_RUN_ENABLE, 0x10}, {0x7C, 0xFFFFFFFF}}};
  for (const auto& [offset, value] : writes) ASSERT_EQ(PIO_Out32(0, offset, value), 0u);
  for (const auto& [offset, value] : writes) EXPECT_EQ(PIO_In32(0, offset), value) << offset;
  EXPECT_EQ(PIO_In32(0, 0x44), 0u);  // never written
  EXPECT_EQ(PIO_In32(1, REG_DMA_SIZE), 0u);  // each board has its own
  EXPECT_EQ(PIO_PollForIRQ(0, 0), 0u);

  // Overrides only what reading the size register returns. The written value stays underneath, as
  // it shows again once the override is removed.
  sim::SetSizeReadback(0x780);
  EXPECT_EQ(PIO_In32(0, REG_DMA_SIZE), 0x780u);
  EXPECT_EQ(PIO_In32(0, REG_RUN_ENABLE), 0x10u);
  sim::SetSizeReadback(std::nullopt);
  EXPECT_EQ(PIO_In32(0, REG_DMA_SIZE), DMA_SIZE_REQUEST);

  // The override outlives a board reset while the registers do not, so afterwards the size
  // register reads 0x780 and the others 0.
  sim::SetSizeReadback(0x780);
  ASSERT_EQ(BRD_Reset(0), 0u);
  for (const auto& [offset, value] : writes) {
    EXPECT_EQ(PIO_In32(0, offset), offset == REG_DMA_SIZE ? 0x780u : 0u) << offset;
  }
}

TEST_F(sim_board, DeviceHandleOrScriptedStatus) {
  TarnixDeviceHandle handle = 0;
  ASSERT_EQ(PIO_GetDeviceHandle(0, &handle), 0u);
  EXPECT_NE(handle, 0u);
  sim::ScriptDeviceHandleStatus(1450);
  // Given a value of its own so that the check can show a failing call leaves the output as it
  // was.
  TarnixDeviceHandle untouched = 5;
  EXPECT_EQ(PIO_GetDeviceHandle(0, &untouched), 1450u);
  EXPECT_EQ(untouched, 5u);
}

TEST_F(sim_board, DmaCommandsAreOneKnownByte) {
  std::uint32_t reply = 1;
  std::uint8_t start = DMA_CMD_START;
  ASSERT_EQ(PIO_DMAPiongControl(0, &start, 1, &reply), 0u);
  EXPECT_EQ(reply, 1u);
  EXPECT_TRUE(sim::DmaStarted(0));
  EXPECT_FALSE(sim::DmaStarted(1));

  std::uint8_t unknown = 0x12;
  reply = 1;
  EXPECT_EQ(PIO_DMAPiongControl(0, &unknown, 1, &reply), 87u);
  // Both bytes are valid commands, so the refusal comes from the length alone. Had either been
  // carried out, the DMA would no longer count as started below.
  std::array<std::uint8_t, 2> two{DMA_CMD_STOP, DMA_CMD_STOP};
  reply = 2;
  EXPECT_EQ(PIO_DMAPiongControl(0, two.data(), 2, &reply), 87u);
  EXPECT_EQ(PIO_DMAPiongControl(0, nullptr, 0, &reply), 87u);
  EXPECT_TRUE(sim::DmaStarted(0));

  ASSERT_EQ(Dma(0, DMA_CMD_STOP), 0u);
  EXPECT_FALSE(sim::DmaStarted(0));
}

TEST_F(sim_board, AScriptedDmaCommandFailureIsAsIfItNeverArrived) {
  struct Case {
    std::uint8_t command;
    bool startedBefore;
  };
  // Each command is tried in the state it would change, START while stopped and STOP while
  // started; otherwise a command that did get through could go unnoticed.
  for (const Case c : {Case{DMA_CMD_START, false}, Case{DMA_CMD_STOP, true}}) {
    SCOPED_TRACE(static_cast<int>(c.command));
    sim::Reset();
    Configure(0, 0.0);  // no data: requests stay outstanding
    if (c.startedBefore) {
      ASSERT_EQ(Dma(0, DMA_CMD_START), 0u);
    }
    Transfer a(64), b(64);
    ASSERT_EQ(a.Queue(), platform::kStatusPending);
    ASSERT_EQ(b.Queue(), platform::kStatusPending);

    // One status is used up per call, in order: the first call gets 31, the second 1167 and the
    // third reaches the board.
    sim::ScriptDmaCommandStatus(c.command, {31, 1167});
    std::uint8_t command = c.command;
    std::uint32_t reply = 99;
    EXPECT_EQ(PIO_DMAPiongControl(0, &command, 1, &reply), 31u);
    EXPECT_EQ(PIO_DMAPiongControl(0, &command, 1, &reply), 1167u);
    EXPECT_EQ(reply, 99u);
    EXPECT_EQ(sim::DmaStarted(0), c.startedBefore);
    // A STOP that got through would have completed both requests, so finding them still waiting
    // shows it had no effect.
    EXPECT_EQ(sim::OutstandingRequests(), 2u);
    EXPECT_FALSE(a.Completed());

    EXPECT_EQ(PIO_DMAPiongControl(0, &command, 1, &reply), 0u);  // the script is used up
    EXPECT_EQ(sim::DmaStarted(0), !c.startedBefore);
  }
}

TEST_F(sim_board, WordsFollowTheChannelScanAndGain) {
  struct Case {
    std::uint32_t acquisition;
    unsigned channels;
  };
  std::vector<Case> cases;
  // Single-ended scans take any count from 1 to 8: three channels are 0x800 | (2 << 12) = 0x2800.
  for (unsigned n = 1; n <= 8; ++n) cases.push_back({kSingleEnded | ((n - 1) << 12), n});
  // Differential scans stop at four channels and use the field one bit higher: three channels are
  // 2 << 13 = 0x4000.
  for (unsigned n = 1; n <= 4; ++n) cases.push_back({(n - 1) << 13, n});
  cases.push_back({0x1000, 1});  // bit 12 alone means nothing when differential

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "acquisition 0x" << c.acquisition);
    sim::Reset();
    // The range has bits set above the low four, to show that they do not reach the gain in the
    // words.
    Stream(0, kUnpaced, c.acquisition, 0x25);
    Transfer transfer(4 * 40);
    ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
    const Collected result = transfer.Collect();
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.bytes, 4u * 40);
    for (std::size_t i = 0; i < 40; ++i) {
      const std::uint32_t word = transfer.Words()[i];
      ASSERT_FALSE(format::SampleWord::IsInvalid(word)) << i;
      // Channels repeat in scan order from the first word: with three channels, word 4 belongs to
      // channel 1.
      ASSERT_EQ(format::SampleWord::Channel(word), i % c.channels) << i;
      ASSERT_EQ(format::SampleWord::Gain(word), 5u) << i;
    }
  }
}

TEST_F(sim_board, EachChannelIsASineOfItsOwnFrequency) {
  constexpr unsigned kChannels = 8;
  constexpr std::size_t kScans = sim::SampleGenerator::kScans;
  Stream(0, kUnpaced, kSingleEnded | 0x7000);
  // One full period of the generator for all eight channels, so each sine completes a whole number
  // of cycles within the buffer.
  Transfer transfer(static_cast<std::uint32_t>(4 * kChannels * kScans));
  ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
  ASSERT_TRUE(transfer.Collect().ok);
  for (unsigned c = 0; c < kChannels; ++c) {
    int signChanges = 0;
    int peak = 0;
    int previous = 0;
    for (std::size_t s = 0; s < kScans; ++s) {
      // The low 16 bits are the signed sample; the scan index times eight plus the channel picks
      // one channel's words out of the interleaved buffer.
      const int counts = static_cast<std::int16_t>(transfer.Words()[s * kChannels + c] & 0xFFFF);
      if ((counts > 0 && previous < 0) || (counts < 0 && previous > 0)) ++signChanges;
      // Zero samples are passed over, so a crossing that lands exactly on zero counts once: 5, 0,
      // -3 is a single sign change.
      if (counts != 0) previous = counts;
      peak = std::max(peak, std::abs(counts));
    }
    // The crossing at the very start has no earlier sample to differ from and is not counted:
    // channel 0 shows 1 change, channel 7 shows 2 * 8 - 1 = 15.
    EXPECT_EQ(signChanges, static_cast<int>(2 * (c + 1) - 1)) << c;  // c + 1 cycles per period
    // Sign changes alone would also be right for a trace of tiny amplitude, so the height is
    // checked as well.
    EXPECT_GT(peak, 16000) << c;
  }
}

TEST_F(sim_board, RequestsCompleteInOrderWithAnUnbrokenStream) {
  constexpr std::uint32_t kAcquisition = kSingleEnded | 0x2000;  // three channels
  Stream(0, kUnpaced, kAcquisition, 2);
  // Sizes that end mid-scan, one word, and buffers that cross the period.
  const std::array<std::uint32_t, 6> sizes{4 * 1000, 4, 30720, 4 * 12287, 8, 30720};
  // Held by pointer because a Transfer cannot be moved when the vector grows.
  std::vector<std::unique_ptr<Transfer>> transfers;
  sim::HoldCompletions(true);  // all queued before any completes
  for (const std::uint32_t bytes : sizes) {
    transfers.push_back(std::make_unique<Transfer>(bytes));
    ASSERT_EQ(transfers.back()->Queue(), platform::kStatusPending);
  }
  ASSERT_TRUE(sim::WaitForOutstanding(sizes.size(), kHangGuard));
  sim::HoldCompletions(false);

  std::vector<std::uint32_t> received;
  for (auto& transfer : transfers) {
    const Collected result = transfer->Collect();
    ASSERT_TRUE(result.ok);
    received.insert(received.end(), transfer->Words().begin(), transfer->Words().end());
  }
  // The buffers joined in queue order must equal one stream from word 0, so a word lost, repeated
  // or swapped at any border shows up. The sizes add up to 28650 words.
  EXPECT_EQ(received, ExpectedStream(kAcquisition, 2, 0, received.size()));
  EXPECT_EQ(sim::WordsDelivered(), received.size());

  // A second round carries on where the first ended.
  Transfer next(64);
  ASSERT_EQ(next.Queue(), platform::kStatusPending);
  ASSERT_TRUE(next.Collect().ok);
  // This buffer therefore holds words 28650 to 28665.
  EXPECT_EQ(next.Words(), ExpectedStream(kAcquisition, 2, received.size(), 16));
}

// Situations in which four requests wait, and the calls that must complete
// them all with 995 before returning.
TEST_F(sim_board, StopAndResetCompleteEveryOutstandingRequestBeforeReturning) {
  // `setUp` runs straight after a reset and before the four requests are queued; each situation is
  // paired with each action below.
  struct Situation {
    const char* name;
    std::function<void()> setUp;
  };
  const std::vector<Situation> situations{
      {"DMA never started", [] { Configure(0, kUnpaced); }},
      {"rate 0", [] { Stream(0, 0.0); }},
      {"paced at 1 Hz", [] { Stream(0, 1.0); }},
      {"completions held", [] {
         // Held before the stream starts, since an unpaced board could otherwise complete the
         // requests as soon as they are queued.
         sim::HoldCompletions(true);
         Stream(0, kUnpaced);
       }},
  };
  struct Action {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Action> actions{
      {"STOP", [] { ASSERT_EQ(Dma(0, DMA_CMD_STOP), 0u); }},
      {"BRD_Reset", [] { ASSERT_EQ(BRD_Reset(0), 0u); }},
      {"sim::Reset", [] { sim::Reset(); }},
  };
  for (const auto& situation : situations) {
    for (const auto& action : actions) {
      SCOPED_TRACE(std::string(situation.name) + ", " + action.name);
      sim::Reset();
      situation.setUp();
      std::array<Transfer, 4> transfers{Transfer(30720), Transfer(30720), Transfer(30720), Transfer(30720)};
      for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
      // All four must be with the library before the action runs, or it would have fewer requests
      // to complete than the checks assume.
      ASSERT_TRUE(sim::WaitForOutstanding(4, kHangGuard));

      action.run();
      for (auto& transfer : transfers) EXPECT_TRUE(transfer.Completed());  // already, without waiting
      EXPECT_EQ(sim::OutstandingRequests(), 0u);
      for (auto& transfer : transfers) {
        const Collected result = transfer.Collect();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, platform::kStatusAborted);
        EXPECT_EQ(result.bytes, 0u);
        EXPECT_EQ(transfer.Words()[0], kUntouched);
      }
      EXPECT_EQ(sim::WordsDelivered(), 0u);
      EXPECT_FALSE(sim::DmaStarted(0));
    }
  }
}

// A paced board stopped part-way through a request keeps what it sampled:
// the stop's 995 completion of that request reports those words (the
// stream from its start), the requests behind it nothing; a reset instead
// discards them. At 100 words/s the request would take 77 s to fill, so
// only a hang could let it fill before the stop.
TEST_F(sim_board, AStopPartWayThroughARequestReportsTheWordsItHeld) {
  constexpr double kRate = 100.0;
  // Enough words to show that sampling is under way, reached in about half a second at this rate.
  constexpr std::uint64_t kSampled = 50;
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "BRD_Reset" : "run enable cleared, then STOP");
    sim::Reset();
    Stream(0, kRate);
    Transfer filling(30720), behind(30720);
    ASSERT_EQ(filling.Queue(), platform::kStatusPending);
    ASSERT_EQ(behind.Queue(), platform::kStatusPending);
    ASSERT_TRUE(testing_support::PollUntil([] { return sim::WordsSampled(0) >= kSampled; }));
    std::uint64_t held = 0;
    if (reset) {
      ASSERT_EQ(BRD_Reset(0), 0u);
    } else {
      // Sampling is stopped before the count is read. Read while the board still ran, `held` could
      // be out of date by the time STOP arrives and the exact comparison below would fail.
      ASSERT_EQ(PIO_Out32(0, REG_RUN_ENABLE, 0), 0u);
      held = sim::WordsSampled(0);
      // Sampling has stopped: while another board at the same rate samples
      // on, this one's request gains nothing.
      Stream(1, kRate);
      ASSERT_TRUE(testing_support::PollUntil([] { return sim::WordsSampled(1) >= kSampled; }));
      EXPECT_EQ(sim::WordsSampled(0), held);
      ASSERT_EQ(Dma(0, DMA_CMD_STOP), 0u);
    }
    const Collected first = filling.Collect();
    const Collected second = behind.Collect();
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.error, platform::kStatusAborted);
    EXPECT_EQ(second.error, platform::kStatusAborted);
    EXPECT_EQ(second.bytes, 0u);
    const std::size_t words = first.bytes / 4;
    EXPECT_EQ(first.bytes % 4, 0u);
    // Words handed over by an aborted completion count as delivered; those a reset discards do
    // not.
    EXPECT_EQ(sim::WordsDelivered(), words);
    if (reset) {
      EXPECT_EQ(words, 0u);
      continue;
    }
    EXPECT_EQ(words, held);
    EXPECT_GE(words, kSampled);
    EXPECT_LT(words, 7680u);
    const std::vector<std::uint32_t> expected = ExpectedStream(0, 0, 0, words);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), filling.Words().begin()));
    // The first word past the reported ones must not have been written. The index is in range
    // because fewer than 7680 words are held.
    EXPECT_EQ(filling.Words()[words], kUntouched);
  }
}

TEST_F(sim_board, RequestsQueuedWhileStoppedWaitForTheStart) {
  Configure(0, kUnpaced);
  Transfer first(64), second(64);
  ASSERT_EQ(first.Queue(), platform::kStatusPending);
  ASSERT_EQ(second.Queue(), platform::kStatusPending);
  // Without this, finding the requests incomplete could merely mean the worker had not looked at
  // them yet.
  AfterWorkerPass();
  EXPECT_FALSE(first.Completed());
  EXPECT_EQ(sim::OutstandingRequests(), 2u);

  ASSERT_EQ(Dma(0, DMA_CMD_START), 0u);
  ASSERT_TRUE(first.Collect().ok);
  ASSERT_TRUE(second.Collect().ok);
  // Each request takes 16 words, so the second holds 16 to 31; the time spent waiting for the
  // start consumed none of the stream.
  EXPECT_EQ(second.Words(), ExpectedStream(0, 0, 16, 16));
}

TEST_F(sim_board, RunEnableZeroPausesTheStream) {
  Stream(0, kUnpaced);
  Transfer transfer(64);
  ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
  ASSERT_TRUE(transfer.Collect().ok);

  ASSERT_EQ(PIO_Out32(0, REG_RUN_ENABLE, 0), 0u);
  // Reuses the same buffer, which still holds words 0 to 15; the final comparison with words 16 to
  // 31 thus also shows that it was written again.
  ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
  AfterWorkerPass();
  EXPECT_FALSE(transfer.Completed());

  ASSERT_EQ(PIO_Out32(0, REG_RUN_ENABLE, RUN_ENABLE_START), 0u);
  ASSERT_TRUE(transfer.Collect().ok);
  EXPECT_EQ(transfer.Words(), ExpectedStream(0, 0, 16, 16));
}

TEST_F(sim_board, RatesWithoutMeaningDeliverNothingAndStillStop) {
  // All of these are accepted by ADC_SetRate, as Configure checks. Negative infinity is among them
  // because only the positive one means unpaced.
  for (const double rate : {0.0, -1.0, -kUnpaced, std::nan("")}) {
    SCOPED_TRACE(rate);
    sim::Reset();
    Stream(0, rate);
    Transfer transfer(64);
    ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
    AfterWorkerPass();
    EXPECT_FALSE(transfer.Completed());
    EXPECT_EQ(sim::WordsDelivered(), 1u);  // the probe's word on board 1 only

    ASSERT_EQ(Dma(0, DMA_CMD_STOP), 0u);
    EXPECT_EQ(transfer.Collect().error, platform::kStatusAborted);
  }
}

TEST_F(sim_board, InfiniteRateIsUnpacedEvenInPacedMode) {
  Stream(0, kUnpaced);
  Transfer transfer(30720);
  ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
  EXPECT_TRUE(transfer.Collect().ok);
}

TEST_F(sim_board, ScriptedCompletions) {
  // `filled` says whether the completion brings its words along although it reports a failure.
  struct Case {
    sim::Completion completion;
    bool filled;
    std::uint32_t error;  // what GetOverlappedResult reports
  };
  const std::array<Case, 4> cases{{
      {sim::Completion::Filled18(), true, platform::kStatusCompletedShort},
      {sim::Completion::Filled757(), true, platform::kStatusCompletedPartly},
      {sim::Completion::Error(1117), false, 1117},
      {sim::Completion::WaitFailedNoCode(), false, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completion.Status);
    sim::Reset();
    Stream(0, 1e6);  // paced: a filled one waits for its words, the others do not
    // Requests are counted from 1, so this applies to transfers[1]; its neighbours complete
    // normally.
    sim::ScriptCompletion(2, c.completion);
    std::array<Transfer, 3> transfers{Transfer(64), Transfer(64), Transfer(64)};
    for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);

    ASSERT_TRUE(transfers[0].Collect().ok);
    const Collected scripted = transfers[1].Collect();
    EXPECT_FALSE(scripted.ok);
    EXPECT_EQ(scripted.error, c.error);
    EXPECT_EQ(scripted.bytes, c.filled ? 64u : 0u);
    if (c.filled) {
      EXPECT_EQ(transfers[1].Words(), ExpectedStream(0, 0, 16, 16));
    } else {
      EXPECT_EQ(transfers[1].Words(), std::vector<std::uint32_t>(16, kUntouched));
    }
    // The stream goes on after the words actually delivered.
    ASSERT_TRUE(transfers[2].Collect().ok);
    // A filled completion used up words 16 to 31, so the third request starts at 32; an unfilled
    // one used none, so it starts at 16.
    EXPECT_EQ(transfers[2].Words(), ExpectedStream(0, 0, c.filled ? 32 : 16, 16));
  }
}

TEST_F(sim_board, AScriptedQueueStatusRefusesThatRequestOnce) {
  // With completions held, no accepted request can finish early, which makes the outstanding count
  // below exact.
  sim::HoldCompletions(true);
  Stream(0, kUnpaced);
  // Counted from 1 as well: the third request, transfers[2], is refused.
  sim::ScriptQueueStatus(3, 1167);
  std::array<Transfer, 4> transfers{Transfer(64), Transfer(64), Transfer(64), Transfer(64)};
  EXPECT_EQ(transfers[0].Queue(), platform::kStatusPending);
  EXPECT_EQ(transfers[1].Queue(), platform::kStatusPending);
  EXPECT_EQ(transfers[2].Queue(), 1167u);
  EXPECT_EQ(transfers[3].Queue(), platform::kStatusPending);
  EXPECT_EQ(sim::OutstandingRequests(), 3u);

  sim::HoldCompletions(false);
  // Requests complete in order, so once the last one is collected the two before it have had their
  // words too.
  ASSERT_TRUE(transfers[3].Collect().ok);
  // The refused request was never the library's: its buffer is untouched.
  EXPECT_EQ(transfers[2].Words(), std::vector<std::uint32_t>(16, kUntouched));
  // The refused request takes no place in the stream: the first two buffers hold words 0 to 31 and
  // this one starts at 32.
  EXPECT_EQ(transfers[3].Words(), ExpectedStream(0, 0, 32, 16));

  // Ordinals count again from the reset; the script was used.
  ASSERT_EQ(BRD_Reset(0), 0u);
  Stream(0, kUnpaced);
  for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
}

TEST_F(sim_board, ACancelledRequestCompletesPromptlyAndAlone) {
  for (const double rate : {0.0, 1.0}) {  // no data, and one word a second
    SCOPED_TRACE(rate);
    sim::Reset();
    Stream(0, rate);
    std::array<Transfer, 3> transfers{Transfer(30720), Transfer(30720), Transfer(30720)};
    for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);

    // The middle request is chosen so that the cancellation has to single out one that is neither
    // the oldest nor the newest.
    transfers[1].Cancel();
    const Collected cancelled = transfers[1].Collect();
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.error, platform::kStatusAborted);
    EXPECT_EQ(cancelled.bytes, 0u);
    EXPECT_FALSE(transfers[0].Completed());
    EXPECT_EQ(sim::OutstandingRequests(), 2u);

    transfers[0].Cancel();
    transfers[2].Cancel();
    EXPECT_EQ(transfers[0].Collect().error, platform::kStatusAborted);
    EXPECT_EQ(transfers[2].Collect().error, platform::kStatusAborted);
  }
}

TEST_F(sim_board, InjectionsLandAtTheirPositionsAcrossBuffers) {
  constexpr std::uint32_t kAcquisition = kSingleEnded | 0x3000;  // four channels
  Stream(0, kUnpaced, kAcquisition, 1);
  // Positions count words of the stream from 0, regardless of buffers. The injections are made
  // before any request is queued, so none of these words has been delivered yet.
  sim::InjectInvalidWord(15, 0x00ABCDEF);  // last word of the first buffer
  sim::InjectChannelSlip(16);              // first word of the second
  sim::InjectInvalidWord(40, 0x80000001);  // in no buffer below
  std::array<Transfer, 2> transfers{Transfer(64), Transfer(64)};
  for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
  for (auto& transfer : transfers) ASSERT_TRUE(transfer.Collect().ok);

  std::vector<std::uint32_t> expected = ExpectedStream(kAcquisition, 1, 0, 32);
  // The injected value comes out with bit 31 set: 0x00ABCDEF becomes 0x80ABCDEF.
  expected[15] = 0x80ABCDEF;
  // Word 16 would be channel 0 (16 % 4) but carries word 17's value. Word 17 and those after it
  // keep their places, so channel 1 appears twice and the rest of the stream is not shifted.
  expected[16] = expected[17];
  EXPECT_EQ(Head(transfers[0], 16), std::vector<std::uint32_t>(expected.begin(), expected.begin() + 16));
  EXPECT_EQ(Head(transfers[1], 16), std::vector<std::uint32_t>(expected.begin() + 16, expected.end()));
  EXPECT_EQ(format::SampleWord::Channel(transfers[1].Words()[0]), 1u);  // channel 0 skipped
  EXPECT_EQ(format::SampleWord::Channel(transfers[1].Words()[1]), 1u);
}

TEST_F(sim_board, CompleteOldestDrivesTheQueueByHand) {
  sim::HoldCompletions(true);
  Stream(0, kUnpaced);
  // With nothing queued there is no request to complete, and the call says so by returning false.
  EXPECT_FALSE(sim::CompleteOldest(sim::Completion::Filled()));
  std::array<Transfer, 3> transfers{Transfer(64), Transfer(64), Transfer(64)};
  for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);

  // Completing by hand works while completions are held, one request per call and oldest first.
  ASSERT_TRUE(sim::CompleteOldest(sim::Completion::Filled757()));
  EXPECT_TRUE(transfers[0].Completed());
  EXPECT_FALSE(transfers[1].Completed());
  EXPECT_EQ(transfers[0].Collect().error, 757u);
  EXPECT_EQ(transfers[0].Words(), ExpectedStream(0, 0, 0, 16));

  ASSERT_TRUE(sim::CompleteOldest(sim::Completion::Error(1117)));
  EXPECT_EQ(transfers[1].Collect().error, 1117u);
  ASSERT_TRUE(sim::CompleteOldest(sim::Completion::Filled()));
  EXPECT_TRUE(transfers[2].Collect().ok);
  // The request ended with an error took no words, so this one follows directly on the first.
  EXPECT_EQ(transfers[2].Words(), ExpectedStream(0, 0, 16, 16));
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

// At 1 word/s a request of 1000 words would take 1000 s, past the hang
// guard; a board whose clock runs 1e11 ppm fast (1e5 times the host's
// speed) fills it in 10 ms. The error is the board's own and outlasts
// BRD_Reset.
TEST_F(sim_board, AFastClockFillsARequestAheadOfTheHostsTime) {
  for (const std::int64_t board : {std::int64_t{-1}, std::int64_t{2}}) {
    EXPECT_FALSE(sim::SetClockErrorPpm(board, 200.0)) << board;
  }
  EXPECT_FALSE(sim::SetClockErrorPpm(0, -1e6));
  ASSERT_TRUE(sim::SetClockErrorPpm(0, 1e11));
  ASSERT_EQ(BRD_Reset(0), 0u);
  Stream(0, 1.0);
  Transfer transfer(4 * 1000);
  ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
  const Collected result = transfer.Collect();
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.bytes, 4u * 1000);
  EXPECT_EQ(transfer.Words(), ExpectedStream(0, 0, 0, 1000));
}

// Keeps four requests in flight at 10 MHz, as the transfer thread does,
// until 300 have completed: each brings its whole buffer, and never ahead
// of the clock: at every completion the words received are at most what the
// rate calls for since data began to flow. A slow or loaded consumer only
// ever has fewer, so this holds on any machine; how closely delivery keeps
// up with the rate is measured in sim_bench.
TEST_F(sim_board, PacedDeliveryNeverRunsAheadOfTheRate) {
  constexpr double kRate = 10e6;
  constexpr std::uint32_t kBytes = 30720;
  constexpr std::size_t kRequests = 300;
  // Set up by hand instead of through Stream, because run enable has to come last here: it starts
  // the data, and the clock reading must precede it.
  ASSERT_EQ(ADC_SetRate(0, 0, kRate), 0u);
  ASSERT_EQ(PIO_Out32(0, REG_ACQ_CONTROL, ACQ_START_BITS), 0u);
  ASSERT_EQ(Dma(0, DMA_CMD_START), 0u);
  std::array<Transfer, 4> transfers{Transfer(kBytes), Transfer(kBytes), Transfer(kBytes), Transfer(kBytes)};
  for (auto& transfer : transfers) ASSERT_EQ(transfer.Queue(), platform::kStatusPending);

  // Taken before data flows, and each reading after its completion: both
  // err towards a longer time, never a shorter one.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(PIO_Out32(0, REG_RUN_ENABLE, RUN_ENABLE_START), 0u);  // data flows from here
  std::uint64_t words = 0;
  for (std::size_t i = 0; i < kRequests; ++i) {
    // Requests complete in the order they were queued, so going round the four always picks the
    // oldest one.
    Transfer& transfer = transfers[i % transfers.size()];
    const Collected result = transfer.Collect();
    ASSERT_TRUE(result.ok) << "request " << i;
    ASSERT_EQ(result.bytes, kBytes) << "request " << i;
    words += result.bytes / 4;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // One buffer is 7680 words, which takes 0.768 ms at 10 MHz; the first completion may not be
    // seen sooner than that, nor the 300th before about 230 ms.
    ASSERT_LE(static_cast<double>(words), kRate * elapsed.count()) << "request " << i;
    // Four requests are queued up front and 296 more here, for i from 0 to 295, so exactly 300 are
    // made and none is left over at the end.
    if (i + transfers.size() < kRequests) {
      ASSERT_EQ(transfer.Queue(), platform::kStatusPending);
    }
  }
  EXPECT_EQ(sim::WordsDelivered(), words);
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

TEST_F(sim_board, RecordsEveryCallInOrder) {
  std::array<char, 64> name;
  std::uint32_t length = 0;
  std::uint32_t id = 0;
  TarnixDeviceHandle handle = 0;
  // The second byte makes the command too long, so it is refused with 87, yet both bytes must
  // appear in the record.
  std::array<std::uint8_t, 2> twoBytes{DMA_CMD_STOP, 0xAB};
  std::uint32_t reply = 2;
  Transfer transfer(30720);

  BRD_GetHighestBoardIndex();
  BRD_GetNameA(0, 64, name.data(), &length);
  BRD_GetDeviceID(1, &id);
  BRD_Reset(0);
  ADC_SetRange1(0, 0, -1, 3);
  ADC_SetRate(0, 0, 10e6);
  ADC_SetRate(0, 0, 0.5);
  // This last rate stays in force on board 0, so the request queued further down gets no data and
  // waits until the STOP.
  ADC_SetRate(0, 0, std::nan(""));
  PIO_Out32(0, REG_RUN_ENABLE, RUN_ENABLE_START);
  PIO_In32(0, REG_RUN_ENABLE);
  PIO_PollForIRQ(0, 0);
  PIO_GetDeviceHandle(0, &handle);
  PIO_DMAPiongControl(0, twoBytes.data(), 2, &reply);
  Dma(0, DMA_CMD_START);
  transfer.Queue();
  Dma(0, DMA_CMD_STOP);
  // Calls that fail are recorded too, here with the status for an unknown board.
  PIO_Out32(-1, 0x40, 0);
  // The read made while recording is off must be missing from the list, without counting as
  // dropped.
  sim::SetRecording(false);
  PIO_In32(0, 0x40);
  sim::SetRecording(true);
  ADC_SetRate(1, 0, kUnpaced);

  // Compared as a whole, so an extra, missing or reordered call fails. The earlier entries also
  // show that BRD_Reset does not clear the record.
  const std::vector<std::string> expected{
      "BRD_GetHighestBoardIndex() -> 1",
      "BRD_GetNameA(0, 64) -> 0",
      "BRD_GetDeviceID(1) -> 0",
      "BRD_Reset(0) -> 0",
      "ADC_SetRange1(0, 0, -1, 3) -> 0",
      "ADC_SetRate(0, 0, 10000000) -> 0",
      "ADC_SetRate(0, 0, 0.5) -> 0",
      "ADC_SetRate(0, 0, nan) -> 0",
      "PIO_Out32(0, 0x40, 0x10) -> 0",
      "PIO_In32(0, 0x40) -> 0x10",
      "PIO_PollForIRQ(0, 0x0) -> 0",
      "PIO_GetDeviceHandle(0) -> 0",
      "PIO_DMAPiongControl(0, 0x10, 0xAB) -> 87",
      "PIO_DMAPiongControl(0, 0x11) -> 0",
      "PIO_DMAPiongIn(0, 30720) -> 997",
      "PIO_DMAPiongControl(0, 0x10) -> 0",
      "PIO_Out32(-1, 0x40, 0x0) -> 2",
      "ADC_SetRate(1, 0, inf) -> 0",
  };
  EXPECT_EQ(sim::CallRecord(), expected);
  EXPECT_EQ(sim::CallRecordDropped(), 0u);
  sim::ClearCallRecord();
  EXPECT_TRUE(sim::CallRecord().empty());
}

}  // namespace
