/*
 * Runs Execute() on a std::thread and keeps an escaped exception past the join.
 */
#include "platform/Thread.h"

namespace platform {

TThread::~TThread() { TerminateAndWait(); }

void TThread::Start() {
  // After a join joinable() is false, so Finished() is what stops a second run.
  if (thread_.joinable() || Finished()) return;
  thread_ = std::thread([this] { Run(); });
}

void TThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TThread::TerminateAndWait() {
  Terminate();
  WaitFor();
}

void TThread::Run() noexcept {
  try {
    Execute();
  } catch (...) {
    fatalException_ = std::current_exception();
  }
  finished_.store(true, std::memory_order_release);
}

}  // namespace platform
