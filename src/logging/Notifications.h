#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Window.h"

namespace logging {

// The notifications the worker threads post to the window (wParam 0).
// WM_LOGTEXT: lParam is a heap text (std::string) whose ownership passes
// to the window; WM_QUEUEDEPTH: lParam is the writer's queue length;
// WM_WRITEFAILED (lParam 0): the log file can no longer be written, so the
// run is to be halted.
inline constexpr std::uint32_t WM_LOGTEXT = 0x0499;
inline constexpr std::uint32_t WM_QUEUEDEPTH = 0x0498;
inline constexpr std::uint32_t WM_WRITEFAILED = 0x0497;

// The writer's backlog at which the window halts a run.
inline constexpr std::size_t kHaltBacklog = 256;

// Posts `line` as WM_LOGTEXT. When the window is gone the text is freed
// here and false is returned.
bool PostLogText(platform::WindowHandle window, std::string line);

// Posts WM_QUEUEDEPTH with `depth`.
bool PostQueueDepth(platform::WindowHandle window, std::size_t depth);

// Posts WM_WRITEFAILED.
bool PostWriteFailed(platform::WindowHandle window);

// The receiving side of WM_LOGTEXT: takes ownership of the posted text.
std::unique_ptr<std::string> AdoptLogText(const platform::Message& message);

}  // namespace logging
