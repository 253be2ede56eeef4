#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"

namespace bench {

// A paced run of the whole program path (the Go and Stop commands over a
// window without a screen, the transfer thread, the writer) on the
// simulated board, its files made in the current directory.
struct CommandsRunResult {
  bool Held = false;  // never reached the backlog limit
  std::intptr_t MaxDepth = 0;
  double Seconds = 0;
  std::uint64_t Words = 0;  // delivered by the board
  std::vector<std::string> Log;
};

// One run at `rate` words/s for `seconds`, ended early once the backlog
// reaches `limit` (the window's halt rule uses 256); `prepareBoard` is
// called on the freshly reset board before Go.
CommandsRunResult RunThroughCommands(
    std::uint8_t format, double rate, double seconds, std::intptr_t limit, platform::Env& env,
    const std::function<void()>& prepareBoard = [] {});

// The format a benchmark's command line names: raw, single, all or clear.
std::optional<std::uint8_t> FormatNamed(std::string_view name);

// Removes the current directory's files and lets the disk settle, so that
// no run pays for the writeback of the one before.
void RemoveFiles();

}  // namespace bench
