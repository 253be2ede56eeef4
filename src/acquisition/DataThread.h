#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/DMARequest.h"
#include "logging/DiskTimings.h"
#include "logging/DurabilityWaiver.h"
#include "logging/RunSettings.h"
#include "platform/AsyncIo.h"
#include "platform/Env.h"
#include "platform/Event.h"
#include "platform/Mutex.h"
#include "platform/Overlapped.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace logging {
class TLogThread;
class TRunRecord;
}

namespace acquisition {

// The transfer thread: keeps four DMA requests outstanding on the board,
// hands each completed buffer to the log writer it owns, and re-arms the
// request with a fresh buffer. It ends on a stop request (code 995) or on
// the first failing status, posts its exit line and sets its done event.
//
// Go creates it (suspended), sets hDataWnd and FNSuffix, and starts it;
// Stop terminates it, waits for bDone and destroys it.
class TDataThread : public platform::TThread {
 public:
  static constexpr int kRequestsInFlight = 4;

  // Created suspended, with an unsignalled done event. Keeps its own copy
  // of the run settings; the writer creates its file on `env`, which must
  // outlive the thread, and keeps it durable at the pace of `timings`; a
  // `waiver`, if given, outlives the thread.
  TDataThread(const logging::TRunSettings& settings, platform::Env& env, const logging::TDiskTimings& timings = {},
              const logging::DurabilityWaiver* waiver = nullptr);
  // Ends the thread if it still runs (cancelling requests that may never
  // complete, such as those of a board whose stop failed) and waits for it.
  ~TDataThread() override;

  // Receives the thread's notifications; kNoWindow: text lines are not posted.
  platform::WindowHandle hDataWnd = platform::kNoWindow;
  // The file-name suffix handed to the writer's OpenFN.
  std::string FNSuffix;
  // The run's record, told the thread's lines and its end; outlives the
  // thread. Null: no record.
  logging::TRunRecord* Record = nullptr;

  // True once the thread has finished its clean-up; does not wait.
  bool bDone();

  // Asks the thread to end once the board has been stopped, as Stop does:
  // sets Terminated, then cancels every request still outstanding. The
  // board's stop completes each request queued before it, with its words,
  // and cancelling one of those changes nothing. One the thread queued
  // after it, not yet having seen the stop request (a Stop right after Go,
  // on a busy machine), would never complete, and the thread would wait
  // for it for ever.
  void TerminateAfterBoardStop();

 protected:
  void Execute() override;

 private:
  void PostText(const std::string& line) const;
  // Tells an error that ended the run's work other than a status (an
  // exception from a library or the environment), asks the window to halt
  // the run, and gives the code the run ends with.
  std::uint32_t Stopped(const std::exception_ptr& error) const;

  // A record is tracked from just before its request is queued until its
  // completion has been collected.
  void Track(TOverlapped* overlapped);
  void Untrack(TOverlapped* overlapped);
  bool IsTracked(TOverlapped* overlapped);
  std::uint32_t Transfer(platform::DeviceHandle device, std::deque<DMARequestPtr>& pending,
                         std::deque<DMARequestPtr>& spare, DMARequestPtr& inHand);
  struct Completion {
    std::uint32_t Status;
    std::uint32_t Bytes;  // as the board reported them
  };
  Completion Collect(platform::DeviceHandle device, TOverlapped* overlapped, bool wait);
  bool HandOver(TDMARequest& request, const Completion& completion);
  // Hands the writer the buffers of pending requests that have already
  // completed with data, oldest first, up to the first that has not.
  void HandOverFilled(platform::DeviceHandle device, std::deque<DMARequestPtr>& pending);
  // Releases a record once its request can no longer be outstanding.
  void Retire(platform::DeviceHandle device, DMARequestPtr request);

  const logging::TRunSettings Settings;
  platform::Env& FileEnv;
  const logging::TDiskTimings DiskTimings;
  const logging::DurabilityWaiver* const Waiver;
  platform::Event hDoneEvent{platform::Event::Mode::ManualReset};
  std::unique_ptr<logging::TLogThread> LogThread;

  // The device the requests are collected on, and the records whose
  // requests may be outstanding, for cancelling them from the destructor's
  // thread; the device is set once by Execute before the first request.
  std::atomic<platform::DeviceHandle> device_{0};
  platform::Mutex inFlightMutex_;
  std::vector<TOverlapped*> inFlight_ GUARDED_BY(inFlightMutex_);
};

}  // namespace acquisition
