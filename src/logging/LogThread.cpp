#include "logging/LogThread.h"

#include <string>

#include "logging/FormatBuffer.h"
#include "logging/Notifications.h"
#include "logging/OpenLogFile.h"
#include "platform/Buffer.h"
#include "platform/FileError.h"
#include "platform/LocalTime.h"

namespace logging {

TLogThread::TLogThread(const TRunSettings& settings) : Settings(settings) {}

TLogThread::~TLogThread() {
  // The extra count meets the empty queue once every buffer is written,
  // and GetItem's null then ends Execute.
  hItemSem.Release(1);
  TerminateAndWait();
  // Buffers left behind by a writer that ended early are released unwritten.
  for (void* item : Items) platform::FreeBuffer(item);
  Items.clear();
  try {
    LogFil.Close();
  } catch (const platform::FileError& e) {
    PostLogText(hDepthWnd, e.what());
  }
}

void TLogThread::OpenFN(std::string_view Suffix) {
  OpenLogFile(LogFil, Suffix, Settings.LogFormat, platform::Now());
}

void TLogThread::PutItem(void* NewItem) {
  std::size_t n = 0;
  {
    platform::MutexLock lock(hItemMutex);
    Items.push_back(NewItem);
    n = Items.size();
  }
  PostQueueDepth(hDepthWnd, n);
  // After the append, so a count never runs ahead of its buffer.
  hItemSem.Release(1);
}

void* TLogThread::GetItem() {
  hItemSem.Wait();
  void* item = nullptr;
  std::size_t n = 0;
  {
    platform::MutexLock lock(hItemMutex);
    if (!Items.empty()) {
      item = Items.front();
      Items.pop_front();
      n = Items.size();
    }
  }
  if (item != nullptr) PostQueueDepth(hDepthWnd, n);
  return item;
}

void TLogThread::WriteBlock(std::span<const std::uint8_t> block, bool& writeFailed) {
  if (block.empty() || writeFailed || !LogFil) return;
  try {
    LogFil.Write(block);
  } catch (const platform::FileError& e) {
    // Reported once; from here on buffers are still taken and released so
    // the depth stays truthful and memory comes back.
    writeFailed = true;
    PostLogText(hDepthWnd, e.what());
  }
}

void TLogThread::Execute() {
  FormatState state;
  bool writeFailed = false;
  const std::uint8_t format = Settings.LogFormat;
  while (void* item = GetItem()) {
    platform::BufferPtr buffer(item);
    if (format > lfClearAll) {
      PostLogText(hDepthWnd, "Invalid log format #" + std::to_string(format) + ".");
      Terminate();
      break;
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer.get()),
                                              Settings.DMADataSize);
    const std::span<const std::uint8_t> block = FormatBuffer(state, format, bytes);
    // A text block is built apart from the buffer, so the buffer goes back
    // before the disk is waited for; a Raw block is the buffer itself.
    if (format != lfRaw) buffer.reset();
    WriteBlock(block, writeFailed);
  }
}

}  // namespace logging
