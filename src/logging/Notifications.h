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
// run is to be halted; WM_DEPTHTEXT: lParam is a heap text as for
// WM_LOGTEXT, which the backlog label shows instead of the queue length
// while the run's end waits for the disk, until one with an empty text.
inline constexpr std::uint32_t WM_LOGTEXT = 0x0499;
inline constexpr std::uint32_t WM_QUEUEDEPTH = 0x0498;
inline constexpr std::uint32_t WM_WRITEFAILED = 0x0497;
inline constexpr std::uint32_t WM_DEPTHTEXT = 0x0496;

// The writer's backlog at which the window halts a run.
inline constexpr std::size_t kHaltBacklog = 256;

// Posts `line` as WM_LOGTEXT. When the window is gone the text is freed
// here and false is returned.
bool PostLogText(platform::WindowHandle window, std::string line);

// Posts WM_QUEUEDEPTH with `depth`.
bool PostQueueDepth(platform::WindowHandle window, std::size_t depth);

// Posts WM_WRITEFAILED.
bool PostWriteFailed(platform::WindowHandle window);

// Posts `text` as WM_DEPTHTEXT, as PostLogText posts a line.
bool PostDepthText(platform::WindowHandle window, std::string text);

// Whether the message's lParam is a heap text the receiver owns.
constexpr bool CarriesText(std::uint32_t msg) { return msg == WM_LOGTEXT || msg == WM_DEPTHTEXT; }

// The receiving side of a message that carries text: takes ownership of it.
std::unique_ptr<std::string> AdoptText(const platform::Message& message);

}  // namespace logging
