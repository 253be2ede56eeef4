#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/MappedCopy.h"

// A page of a shared mapping whose file was truncated beneath it raises
// SIGBUS when touched, and no check of the size beforehand can rule that
// out: the file may be cut between the check and the read. So the copy
// itself is guarded: a SIGBUS handler, installed once, that jumps back
// into the copy which armed it on the faulting thread when the fault lies
// in that copy's view, and otherwise leaves the signal to whoever had it
// before. The guarded code is a memcpy alone, which holds no lock and owns
// nothing, so abandoning it midway with siglongjmp is safe.

namespace platform {
namespace {

// A copy in progress on this thread: where to jump back to, and the view
// whose faults are its own.
struct ArmedCopy {
  sigjmp_buf back;
  const std::uint8_t* begin;
  const std::uint8_t* end;
};

// A plain pointer with a constant initialiser: the handler reads it
// without running any thread-local initialisation. Volatile, and fenced in
// the copy, so that the compiler neither drops the arming as a store that
// nothing reads nor moves the copy outside it.
thread_local ArmedCopy* volatile t_armed = nullptr;
struct sigaction g_previous {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  ArmedCopy* const armed = t_armed;
  const auto* const at = static_cast<const std::uint8_t*>(info->si_addr);
  // si_code > 0: raised by a fault, not sent by kill().
  if (armed != nullptr && info->si_code > 0 && at >= armed->begin && at < armed->end) siglongjmp(armed->back, 1);

  // Not a guarded copy's: as if this handler had never been installed.
  if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
    g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  ::sigaction(SIGBUS, &g_previous, nullptr);
  // A fault repeats when the instruction runs again, now to the default
  // action; a signal sent is sent again.
  if (info->si_code <= 0) ::raise(signal);
}

void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // SA_NODEFER: SIGBUS stays unblocked in the handler, so jumping out of it
  // leaves the signal mask as it was and sigsetjmp need not save it (a
  // system call per copy).
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &g_previous);
}

std::size_t PageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

std::size_t CopyFromView(std::span<std::uint8_t> into, const std::uint8_t* from, const std::uint8_t* viewBegin,
                         const std::uint8_t* viewEnd) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  const std::size_t page = PageSize();

  ArmedCopy armed;
  armed.begin = viewBegin;
  armed.end = viewEnd;
  // Kept in memory across the jump back.
  volatile std::size_t copied = 0;
  if (sigsetjmp(armed.back, 0) == 0) {
    t_armed = &armed;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    while (copied < into.size()) {
      // Page by page: a fault loses only the page it struck.
      const std::size_t at = copied;
      const auto address = reinterpret_cast<std::uintptr_t>(from + at);
      const std::size_t piece = std::min(into.size() - at, page - address % page);
      std::memcpy(into.data() + at, from + at, piece);
      copied = at + piece;
    }
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_armed = nullptr;
  return copied;
}

}  // namespace platform
