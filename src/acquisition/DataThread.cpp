#include "acquisition/DataThread.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "acquisition/Tarnix.h"
#include "logging/LogThread.h"
#include "logging/Notifications.h"
#include "logging/SampleBuffer.h"
#include "logging/RunLog.h"
#include "logging/RunRecord.h"
#include "logging/WhatStopped.h"
#include "format/RunRecordFields.h"
#include "platform/FileError.h"
#include "platform/StatusCodes.h"

namespace acquisition {
namespace {

std::string SignedDecimal(std::uint32_t code) { return std::to_string(static_cast<std::int32_t>(code)); }

// The board's short and partly-complete transfers still fill the buffer.
bool BringsData(std::uint32_t status) {
  return status == platform::kStatusOk || status == platform::kStatusCompletedShort ||
         status == platform::kStatusCompletedPartly;
}

// Sets the done event when Execute is left, whichever way: always its last act.
class SetOnExit {
 public:
  explicit SetOnExit(platform::Event& event) : event_(event) {}
  ~SetOnExit() { event_.Set(); }
  SetOnExit(const SetOnExit&) = delete;
  SetOnExit& operator=(const SetOnExit&) = delete;

 private:
  platform::Event& event_;
};

}  // namespace

TDataThread::TDataThread(const logging::TRunSettings& settings, platform::Env& env,
                         const logging::TDiskTimings& timings, const logging::DurabilityWaiver* waiver)
    : Settings(settings), FileEnv(env), DiskTimings(timings), Waiver(waiver) {}

TDataThread::~TDataThread() {
  TerminateAfterBoardStop();
  WaitFor();
}

// Terminated is set first: a request queued after the sweep below is then
// the last, and the thread's clean-up cancels it.
void TDataThread::TerminateAfterBoardStop() {
  Terminate();
  platform::MutexLock lock(inFlightMutex_);
  for (TOverlapped* overlapped : inFlight_) platform::CancelIo(device_.load(), overlapped);
}

bool TDataThread::bDone() { return hDoneEvent.WaitFor(std::chrono::milliseconds(0)); }

void TDataThread::PostText(const std::string& line) const { logging::RunLog(hDataWnd, Record).Say(line); }

std::uint32_t TDataThread::Stopped(const std::exception_ptr& error) const {
  // Told in words and halted as a failed write is; the clean-up below still
  // runs, so the requests are retired and the writer drains.
  logging::RunLog(hDataWnd, Record)
      .Halt("The transfer thread stopped: " + logging::WhatStopped(error) + ".", format::record::kHowWorkerFailed);
  return platform::kStatusInternalError;
}

void TDataThread::Track(TOverlapped* overlapped) {
  platform::MutexLock lock(inFlightMutex_);
  inFlight_.push_back(overlapped);
}

void TDataThread::Untrack(TOverlapped* overlapped) {
  platform::MutexLock lock(inFlightMutex_);
  inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), overlapped));
}

bool TDataThread::IsTracked(TOverlapped* overlapped) {
  platform::MutexLock lock(inFlightMutex_);
  return std::find(inFlight_.begin(), inFlight_.end(), overlapped) != inFlight_.end();
}

void TDataThread::Retire(platform::DeviceHandle device, DMARequestPtr request) {
  if (!request || !IsTracked(&request->Overlapped)) return;  // never queued, or collected
  platform::CancelIo(device, &request->Overlapped);
  platform::GetOverlappedResult(device, &request->Overlapped, nullptr, true);
  if (!platform::IsCollected(&request->Overlapped)) {
    // The board may still write into it: better lost than freed.
    (void)request.release();
    return;
  }
  Untrack(&request->Overlapped);
}

// Takes a request's completion (waiting for it or not): the status it ended
// with and the bytes the board reported; a failed collection that leaves no
// code counts as a failed wait.
TDataThread::Completion TDataThread::Collect(platform::DeviceHandle device, TOverlapped* overlapped, bool wait) {
  std::uint32_t transferred = 0;
  const bool success = platform::GetOverlappedResult(device, overlapped, &transferred, wait);
  if (platform::IsCollected(overlapped)) Untrack(overlapped);
  if (success) return {platform::kStatusOk, transferred};
  const std::uint32_t status = platform::LastError();
  return {status == platform::kStatusOk ? platform::kStatusWaitFailed : status, transferred};
}

// Hands the request's buffer to the writer if its completion brought words:
// a whole buffer for a completed transfer (whatever count the board gave),
// or the whole words of the part the board had filled when a stop ended the
// request, so that a stop loses nothing that reached the program. The
// request is left without a buffer then. Returns whether it was handed over.
bool TDataThread::HandOver(TDMARequest& request, const Completion& completion) {
  std::uint32_t bytes = 0;
  if (BringsData(completion.Status)) {
    bytes = Settings.DMADataSize;
  } else if (completion.Status == platform::kStatusAborted) {
    bytes = std::min(completion.Bytes, Settings.DMADataSize) / 4 * 4;
  }
  if (bytes == 0) return false;
  LogThread->PutItem(logging::SampleBuffer{std::move(request.Buffer), bytes});
  return true;
}

// The loop: each pass either collects the oldest of four pending requests
// and hands its buffer to the writer, or queues a request; then it looks at
// the stop request. Returns the code that ended it; a record it was working
// on when that happened is left in `inHand`.
std::uint32_t TDataThread::Transfer(platform::DeviceHandle device, std::deque<DMARequestPtr>& pending,
                                    std::deque<DMARequestPtr>& spare, DMARequestPtr& inHand) {
  for (;;) {
    if (pending.size() >= kRequestsInFlight) {
      inHand = std::move(pending.front());
      pending.pop_front();
      const Completion completion = Collect(device, &inHand->Overlapped, true);
      HandOver(*inHand, completion);
      if (!BringsData(completion.Status)) return completion.Status;
      inHand->Buffer.reset(platform::AllocBuffer(Settings.DMADataSize));
      if (!inHand->Buffer) return platform::kStatusOutOfMemory;
      spare.push_back(std::move(inHand));
    } else {
      if (spare.empty()) {
        inHand = NewDMARequest(Settings.DMADataSize);
        if (!inHand) return platform::kStatusOutOfMemory;
      } else {
        inHand = std::move(spare.front());
        spare.pop_front();
      }
      inHand->Rearm();
      Track(&inHand->Overlapped);
      const std::uint32_t status =
          PIO_DMAPiongIn(Settings.BoardIndex, inHand->Buffer.get(), Settings.DMADataSize, &inHand->Overlapped);
      if (status != platform::kStatusOk && status != platform::kStatusPending) {
        Untrack(&inHand->Overlapped);
        return status;
      }
      pending.push_back(std::move(inHand));
    }
    if (Terminated()) return platform::kStatusAborted;
  }
}

void TDataThread::HandOverFilled(platform::DeviceHandle device, std::deque<DMARequestPtr>& pending) {
  while (!pending.empty() && platform::HasCompleted(&pending.front()->Overlapped)) {
    if (!HandOver(*pending.front(), Collect(device, &pending.front()->Overlapped, false))) return;
    pending.pop_front();
  }
}

void TDataThread::Execute() {
  SetOnExit done(hDoneEvent);
  TarnixDeviceHandle device = 0;
  std::uint32_t code = PIO_GetDeviceHandle(Settings.BoardIndex, &device);
  SetReturnValue(static_cast<std::int32_t>(code));
  if (code != platform::kStatusOk) {
    PostText("Error " + SignedDecimal(code) + " getting device handle.");
    return;
  }
  device_.store(device);

  std::deque<DMARequestPtr> pending;  // queued, oldest first
  std::deque<DMARequestPtr> spare;    // holding a fresh buffer, no request
  DMARequestPtr inHand;

  try {
    LogThread = std::make_unique<logging::TLogThread>(Settings, FileEnv, DiskTimings, Waiver);
    LogThread->hDepthWnd = hDataWnd;
    LogThread->Record = Record;
    LogThread->OpenFN(FNSuffix);
    LogThread->Start();
  } catch (const platform::FileError& e) {
    // No file, no run: say why, and end as a failed run does.
    PostText(e.what());
    code = e.Code();
  } catch (const std::system_error& e) {  // no thread to be had
    PostText(e.what());
    code = static_cast<std::uint32_t>(e.code().value());
  } catch (const std::bad_alloc&) {
    code = platform::kStatusOutOfMemory;
  } catch (...) {
    code = Stopped(std::current_exception());
  }

  if (code == platform::kStatusOk) {
    platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
    try {
      code = Transfer(device, pending, spare, inHand);
    } catch (const std::bad_alloc&) {  // a list could not grow
      code = platform::kStatusOutOfMemory;
    } catch (...) {
      code = Stopped(std::current_exception());
    }
  }

  // A stop request can come while buffers the board already filled wait in
  // the pending list; they are handed over, in order, rather than lost.
  if (code == platform::kStatusAborted && LogThread) HandOverFilled(device, pending);

  // Clean-up, in order. The pending requests are cancelled (a no-op once the
  // board has stopped) so that their completions come.
  platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
  for (const DMARequestPtr& request : pending) platform::CancelIo(device, &request->Overlapped);
  Retire(device, std::move(inHand));
  while (!pending.empty()) {
    Retire(device, std::move(pending.back()));
    pending.pop_back();
  }
  while (!spare.empty()) spare.pop_back();
  LogThread.reset();  // writes every buffer already queued first
  // At least 1 ms between closing the file and announcing the end, as the
  // end sequence has always had it. Ordering does not rest on it: the writer
  // has been joined, so its last notifications are already queued ahead.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  logging::PostQueueDepth(hDataWnd, 0);
  SetReturnValue(static_cast<std::int32_t>(code));
  PostText("Worker thread exiting with " + SignedDecimal(code) + ".");
  // Last: the record's end follows every line of the run.
  if (Record != nullptr) Record->End(Terminated(), Waiver);
}

}  // namespace acquisition
