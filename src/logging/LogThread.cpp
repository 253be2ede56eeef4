#include "logging/LogThread.h"

#include <string>
#include <utility>

#include "logging/FormatBuffer.h"
#include "format/LogFormat.h"
#include "logging/Notifications.h"
#include "logging/OpenLogFile.h"
#include "platform/Buffer.h"
#include "platform/FileError.h"
#include "platform/Process.h"

namespace logging {

TLogThread::TLogThread(const TRunSettings& settings, platform::Env& env,
                       std::chrono::milliseconds syncInterval, std::chrono::milliseconds unsyncedBound)
    : Settings(settings), FileEnv(env), SyncInterval(syncInterval), UnsyncedBound(unsyncedBound) {}

TLogThread::~TLogThread() {
  // The extra count meets the empty queue once every buffer is written,
  // and GetItem's null then ends Execute.
  hItemSem.Release(1);
  TerminateAndWait();
  // Buffers left behind by a writer that ended early are released unwritten.
  Items.clear();
  if (!LogFil) return;
  // The run is reported finished only after this: the whole file on disk.
  if (Syncer) Syncer->Finish();
  Syncer.reset();
  try {
    LogFil->Close();
  } catch (const platform::FileError& e) {
    PostLogText(hDepthWnd, e.what());
  }
}

void TLogThread::OpenFN(std::string_view Suffix) {
  OpenLogFile(LogFil, Suffix, Settings.LogFormat, platform::Now(), FileEnv);
  if (!LogFil) return;
  // Once, as the file is made: no sync keeps such a file over a power cut.
  if (std::string warning = MemoryOnlyWarning(FileEnv, LogFil->Path()); !warning.empty()) {
    PostLogText(hDepthWnd, std::move(warning));
  }
  LogLength = format::HeaderLine(Settings.LogFormat).size();
  Syncer = std::make_unique<TSyncThread>(*LogFil, FileEnv, hDepthWnd, SyncInterval, UnsyncedBound);
  Syncer->Appended(LogLength);
  Syncer->Start();
}

void TLogThread::PutItem(SampleBuffer NewItem) {
  std::size_t n = 0;
  {
    platform::MutexLock lock(hItemMutex);
    Items.push_back(std::move(NewItem));
    n = Items.size();
  }
  // Ahead of the depth that halts the run, so the run log says why.
  if (n >= kHaltBacklog && Syncer && !DiskBlamed && Syncer->FellBehind()) {
    DiskBlamed = true;
    PostLogText(hDepthWnd, "The disk could not keep the log file durable as fast as the run wrote it.");
  }
  PostQueueDepth(hDepthWnd, n);
  // After the append, so a count never runs ahead of its buffer.
  hItemSem.Release(1);
}

SampleBuffer TLogThread::GetItem() {
  hItemSem.Wait();
  SampleBuffer item;
  std::size_t n = 0;
  {
    platform::MutexLock lock(hItemMutex);
    if (!Items.empty()) {
      item = std::move(Items.front());
      Items.pop_front();
      n = Items.size();
    }
  }
  if (item) PostQueueDepth(hDepthWnd, n);
  return item;
}

bool TLogThread::WriteBlock(std::span<const std::uint8_t> block) {
  if (block.empty() || !Syncer) return true;
  // Waits while the disk is behind the bound. After a failed sync nothing
  // more can be promised to the disk; the syncer has reported it and asked
  // for the halt.
  if (!Syncer->KeepWithinBound()) return false;
  try {
    // A failed write leaves the file as it was before the block, so the
    // file never ends in part of a line or part of a buffer.
    LogFil->Append(block);
    LogLength += block.size();
    Syncer->Appended(LogLength);
    return true;
  } catch (const platform::FileError& e) {
    PostLogText(hDepthWnd, e.what());
    PostWriteFailed(hDepthWnd);
    return false;
  }
}

void TLogThread::Execute() {
  FormatState state;
  bool writing = true;
  const std::uint8_t format = Settings.LogFormat;
  while (SampleBuffer item = GetItem()) {
    if (format > format::lfClearAll) {
      PostLogText(hDepthWnd, "Invalid log format #" + std::to_string(format) + ".");
      Terminate();
      break;
    }
    // After a failed write buffers are still taken and released, so the
    // depth stays truthful and memory comes back until the halt ends the run.
    if (!writing) continue;
    const std::span<const std::uint8_t> block = FormatBuffer(state, format, item.View());
    // A text block is built apart from the buffer, so the buffer goes back
    // before the disk is waited for; a Raw block is the buffer itself.
    if (format != format::lfRaw) item = SampleBuffer{};
    writing = WriteBlock(block);
  }
}

}  // namespace logging
