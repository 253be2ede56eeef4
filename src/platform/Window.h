#pragma once

#include <cstdint>

namespace platform {

// A window handle is an opaque number looked up in a process-wide registry,
// so posting to a window that is gone fails cleanly instead of crashing.
using WindowHandle = std::uintptr_t;

// "No window": posts to it always fail.
inline constexpr WindowHandle kNoWindow = ~WindowHandle{0};

struct Message {
  std::uint32_t Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
};

// What a window implements to receive posted messages. Deliver() is called
// on the posting thread and must only queue the message for the window's
// own thread, never handle it there.
class MessageSink {
 public:
  virtual void Deliver(const Message& message) = 0;

 protected:
  ~MessageSink() = default;
};

// Registers `sink` and returns its new handle (never 0, never kNoWindow).
WindowHandle RegisterWindow(MessageSink& sink);

// After this returns, no Deliver() to the sink runs or will run.
void UnregisterWindow(WindowHandle window);

// Queues `message` for `window`; false when no such window exists, and then
// whatever `message` refers to still belongs to the poster.
bool PostMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace platform
