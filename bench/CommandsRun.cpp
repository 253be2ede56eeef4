/*
 * Drives one timed run on the simulated board from a polling loop, then takes the outcome from the
 * window and the simulator; a format lookup and a folder cleanup stand beside it.
 */
#include "CommandsRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "control/RunCommands.h"
#include "format/LogFormat.h"
#include "platform/TextConversions.h"
#include "sim/SimControl.h"
#include "support/FakeWindow.h"

namespace bench {

CommandsRunResult RunThroughCommands(std::uint8_t format, double rate, double seconds, std::intptr_t limit,
                                     platform::Env& env, const std::function<void()>& prepareBoard) {
  using Clock = std::chrono::steady_clock;
  // Reset comes first so that it cannot undo the settings after it, and prepareBoard last so that
  // it can override them.
  sim::Reset();
  sim::SetRecording(false);
  sim::SetPaced(true);
  prepareBoard();
  testing_support::FakeWindow window;
  window.Format = format;
  window.Rate = platform::DoubleToText(rate, platform::UserDecimalSeparator());
  CommandsRunResult result;
  {
    control::RunCommands commands(window, env);
    commands.GoButtonClick();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && window.MaxDepth < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      window.ProcessMessages();
    }
    // Taken before Stop, so the time Stop needs is not counted, while Words is read after it.
    result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    commands.StopButtonClick();
    window.ProcessMessages();
  }
  // The depth includes messages handled after Stop: with a limit of 256, 255 holds and 256 does
  // not.
  result.Held = window.MaxDepth < limit;
  result.MaxDepth = window.MaxDepth;
  result.Words = sim::WordsDelivered();
  result.Log = window.Log;
  return result;
}

std::optional<std::uint8_t> FormatNamed(std::string_view name) {
  if (name == "raw") return format::lfRaw;
  if (name == "single") return format::lfSingleSample;
  if (name == "all") return format::lfAllChannels;
  if (name == "clear") return format::lfClearAll;
  return std::nullopt;
}

// An empty subdirectory is removed too, but one with content makes remove throw.
void RemoveFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
  ::sync();
}

}  // namespace bench
