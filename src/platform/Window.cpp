#include "platform/Window.h"

#include <unordered_map>

#include "platform/Mutex.h"

namespace platform {
namespace {

struct Registry {
  Mutex mutex;
  std::unordered_map<WindowHandle, MessageSink*> windows GUARDED_BY(mutex);
  WindowHandle next GUARDED_BY(mutex) = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

WindowHandle RegisterWindow(MessageSink& sink) {
  Registry& r = TheRegistry();
  MutexLock lock(r.mutex);
  const WindowHandle handle = r.next++;
  r.windows.emplace(handle, &sink);
  return handle;
}

void UnregisterWindow(WindowHandle window) {
  Registry& r = TheRegistry();
  MutexLock lock(r.mutex);
  r.windows.erase(window);
}

bool PostMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  Registry& r = TheRegistry();
  // Delivered under the lock, so a window cannot be unregistered (and go
  // away) while a post to it is in progress.
  MutexLock lock(r.mutex);
  const auto it = r.windows.find(window);
  if (it == r.windows.end()) return false;
  it->second->Deliver(Message{msg, wParam, lParam});
  return true;
}

}  // namespace platform
