#include "control/RunCommands.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "acquisition/DataThread.h"
#include "control/BoardSequences.h"
#include "format/Calibration.h"
#include "format/RunRecordFields.h"
#include "format/LogFileName.h"
#include "platform/TextConversions.h"

namespace control {
namespace {

constexpr std::uint32_t kMaxChannels = 8;

std::uint32_t ReadChannelCount(RunWindow& window) {
  const std::string text = window.ChannelText();
  const auto count = platform::TextToInt32(text);
  if (!count) throw SettingsError("'" + text + "' is not a valid integer value");
  const auto channels = static_cast<std::uint32_t>(*count);  // -1 reads as 4294967295
  if (channels == 0 || channels > kMaxChannels) {
    throw SettingsError("Can't acquire " + std::to_string(channels) + " channels.");
  }
  return channels;
}

double ReadRate(RunWindow& window, char decimalSeparator) {
  const std::string text = window.RateText();
  const auto rate = platform::TextToDouble(text, decimalSeparator);
  if (!rate) throw SettingsError("'" + text + "' is not a valid floating point value");
  return *rate;
}

std::uint8_t ReadLogFormat(RunWindow& window) {
  const std::int32_t index = window.LogFormatIndex();
  if (index < format::lfNone || index > format::lfClearAll) {
    throw SettingsError("Invalid log format #" + std::to_string(index) + ".");
  }
  return static_cast<std::uint8_t>(index);
}

}  // namespace

void RunCommands::SaidLines::AppendLog(const std::string& line) {
  window_.AppendLog(line);
  if (Record != nullptr) Record->Say(line);
}

RunCommands::RunCommands(RunWindow& window, platform::Env& env, const logging::TDiskTimings& timings)
    : window_(window), env_(env), timings_(timings) {}

RunCommands::~RunCommands() { Shutdown(); }

void RunCommands::GoButtonClick() {
  if (state_ != RunState::Idle && state_ != RunState::Stranded) return;
  window_.EnableSettings(false);
  const RunState before = state_;
  state_ = RunState::Preparing;
  // A Go that cannot start gives the settings back.
  const auto giveUp = [this](RunState back) {
    window_.EnableSettings(true);
    state_ = back;
  };

  std::uint32_t rangeIndex = 0;
  bool differential = false;
  std::uint32_t channelCount = 0;
  double rateHz = 0;
  const char decimalSeparator = platform::UserDecimalSeparator();
  try {
    runSettings_.BoardIndex = window_.DeviceIndex();
    rangeIndex = static_cast<std::uint32_t>(window_.RangeIndex());
    differential = window_.Differential();
    channelCount = ReadChannelCount(window_);
    rateHz = ReadRate(window_, decimalSeparator);
    runSettings_.LogFormat = ReadLogFormat(window_);
  } catch (const SettingsError&) {
    giveUp(before);
    throw;
  }

  const std::int64_t board = runSettings_.BoardIndex;
  runSettings_.AcqControlWord = ComposeAcqControlWord(channelCount, differential);
  // What the run says from here on is its record's too.
  logging::TRecordSettings recorded;
  recorded.Version = LOGGER_VERSION;
  recorded.BoardIndex = board;
  recorded.BoardName = window_.DeviceText();
  recorded.RangeIndex = rangeIndex;
  if (rangeIndex < format::kInputRanges.size()) {
    recorded.Range = format::kInputRanges[rangeIndex].Label;
    recorded.FullScaleVolts = format::kInputRanges[rangeIndex].FullScaleVolts;
  }
  recorded.Differential = differential;
  recorded.ChannelsTyped = channelCount;
  recorded.ScanChannels = ScanChannelsOf(runSettings_.AcqControlWord);
  recorded.RateTyped = window_.RateText();
  recorded.WordRate = rateHz;
  recorded.Format = runSettings_.LogFormat;
  auto record = std::make_unique<logging::TRunRecord>(std::move(recorded), window_.Handle(), timings_);
  said_.Record = record.get();
  endReason_ = {};
  const auto giveUpRecorded = [&](RunState back) {
    said_.Record = nullptr;
    giveUp(back);
  };

  if (!StopDmaBeforeRun(said_, board)) return giveUpRecorded(before);
  // A run stranded by a failed stop is ended now; its requests are
  // cancelled, so this never waits on a board that will not complete them.
  DataThread.reset();
  waiver_.Reset();
  record_ = std::move(record);  // the last run's, after its threads

  ResetBoard(board);
  if (!ProbeDMADataSize(said_, board, runSettings_.DMADataSize)) return giveUpRecorded(RunState::Idle);
  record_->SetBufferBytes(runSettings_.DMADataSize);
  SetRangeAndRate(board, rangeIndex, rateHz);
  StartDma(said_, board);

  // The thread takes its own copy of the settings: a later Go never
  // reaches it.
  DataThread = std::make_unique<acquisition::TDataThread>(runSettings_, env_, timings_, &waiver_);
  DataThread->hDataWnd = window_.Handle();
  DataThread->Record = record_.get();
  DataThread->FNSuffix =
      format::LogFileSuffix(platform::DoubleToText(rateHz, decimalSeparator), rangeIndex, differential);
  DataThread->Start();
  // At least 1 ms for the new thread to get going (its device handle, its
  // file, its first requests) before the board starts sampling. Nothing
  // waits for it to be ready: a board keeps its first words until a
  // request takes them.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));

  WriteStartValues(said_, board, runSettings_.AcqControlWord);
  window_.EnableStop(true);
  state_ = RunState::Running;
}

void RunCommands::StopButtonClick() {
  window_.EnableStop(false);
  if (state_ != RunState::Running || !DataThread) return;
  state_ = RunState::Stopping;
  if (record_) record_->EndsBecause(endReason_.empty() ? format::record::kHowStop : endReason_);
  if (!StopAcquisition(said_, runSettings_.BoardIndex, runSettings_.AcqControlWord)) {
    window_.EnableSettings(true);
    state_ = RunState::Stranded;
    return;
  }
  DataThread->TerminateAfterBoardStop();
  waiting_ = true;
  do {
    window_.ProcessMessages();
  } while (!DataThread->bDone());
  // What the run said last (how a wait for the disk ended, the exit line)
  // is shown before Stop returns: a close that waited for this Stop may
  // take the window right after.
  window_.ProcessMessages();
  waiting_ = false;
  DataThread.reset();
  window_.EnableSettings(true);
  state_ = RunState::Idle;
  if (std::exchange(closeDeferred_, false)) window_.Close();
}

bool RunCommands::Shutdown() {
  if (waiting_) {
    // The operator wants out: a disk that stalls the Stop is no longer
    // waited for (the run's disk watch acts on it once it has told the wait).
    waiver_.Waive();
    if (!shuttingDown_) closeDeferred_ = true;
    return false;
  }
  shuttingDown_ = true;
  if (endReason_.empty()) endReason_ = format::record::kHowClosed;
  if (state_ == RunState::Running) StopButtonClick();
  shuttingDown_ = false;
  closeDeferred_ = false;
  // Whatever is left (a stranded run, or one whose board would not stop) is
  // ended; its requests are cancelled, so this does not hang.
  DataThread.reset();
  state_ = RunState::Idle;
  return true;
}

void RunCommands::EndsBecause(std::string_view how) { endReason_ = how; }

void RunCommands::Halting(std::string_view cause, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) said_.AppendLog(line);
  if (said_.Record != nullptr && !lines.empty()) said_.Record->Halt(lines.front(), cause);
}

}  // namespace control
