#include "support/ChildProcess.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/Mutex.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace testing_support {

namespace win32 = platform::win32;
using platform::CondVar;
using platform::Mutex;
using platform::MutexLock;
namespace {

// One argument as the C runtime's command-line parser (and
// CommandLineToArgvW) reads it back: quoted when it holds a space, a tab or
// a quote or is empty, with backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& args) {
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += L' ';
    line += Quoted(win32::Widen(arg));
  }
  return line;
}

// `environment` ahead of this program's own entries of other names, as the
// block CreateProcessW takes: entries ended by a null, the block by another.
// Names compare without regard to case, as Windows has them.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
  std::wstring block;
  std::vector<std::wstring> names;
  for (const std::string& entry : environment) {
    const std::wstring wide = win32::Widen(entry);
    names.push_back(wide.substr(0, wide.find(L'=') + 1));
    block += wide;
    block += L'\0';
  }
  const std::unique_ptr<wchar_t, decltype(&::FreeEnvironmentStringsW)> own(::GetEnvironmentStringsW(),
                                                                          &::FreeEnvironmentStringsW);
  for (const wchar_t* e = own.get(); e != nullptr && *e != L'\0'; e += std::wcslen(e) + 1) {
    const std::wstring entry = e;
    bool replaced = false;
    for (const std::wstring& name : names) {
      const int compared = static_cast<int>(std::min(entry.size(), name.size()));
      replaced = replaced || ::CompareStringOrdinal(entry.c_str(), compared, name.c_str(),
                                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    }
    if (!replaced) {
      block += entry;
      block += L'\0';
    }
  }
  block += L'\0';
  return block;
}

// A pipe whose write end the child inherits; the read end stays here.
void MakePipe(win32::UniqueHandle& read, win32::UniqueHandle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) std::abort();
  read = win32::UniqueHandle(r);
  write = win32::UniqueHandle(w);
  ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

// The streams are read by a thread each, as Windows has no way to wait for
// either of two anonymous pipes.
class ChildProcess::Impl {
 public:
  Impl(const std::vector<std::string>& args, const std::vector<std::string>& environment,
       const std::string& directory);
  ~Impl() {
    if (process_ && !waited_) {
      ::TerminateProcess(process_.Get(), 1);
      ::WaitForSingleObject(process_.Get(), INFINITE);
    }
    JoinReaders();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  int Pid() const noexcept { return static_cast<int>(pid_); }
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds guard);
  Outcome Wait(std::chrono::milliseconds guard);

 private:
  struct Stream {
    std::string Text;
    bool Ended = false;
  };
  // Standard output's stream, or standard error's.
  Stream& StreamOf(bool out) REQUIRES(mutex_) { return out ? out_ : err_; }
  void Read(HANDLE pipe, bool out);
  void JoinReaders() {
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
  }

  win32::UniqueHandle process_;
  DWORD pid_ = 0;
  bool waited_ = false;
  std::string startFailure_;
  win32::UniqueHandle outRead_;
  win32::UniqueHandle errRead_;
  Mutex mutex_;
  CondVar changed_{mutex_};
  Stream out_ GUARDED_BY(mutex_);
  Stream err_ GUARDED_BY(mutex_);
  std::thread outReader_;
  std::thread errReader_;
};

ChildProcess::Impl::Impl(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                         const std::string& directory) {
  std::wstring commandLine = CommandLine(args);
  win32::UniqueHandle outWrite;
  win32::UniqueHandle errWrite;
  MakePipe(outRead_, outWrite);
  MakePipe(errRead_, errWrite);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const win32::UniqueHandle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                              OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.Get();
  startup.hStdOutput = outWrite.Get();
  startup.hStdError = errWrite.Get();
  PROCESS_INFORMATION info{};
  const std::wstring folder = win32::Widen(directory);
  std::wstring block;
  if (!environment.empty()) block = EnvironmentBlock(environment);
  // No application name: the first word of the command line is looked for
  // beside this program first, then in the current folder and PATH.
  const auto start = [&] {
    return ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                            block.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                            folder.empty() ? nullptr : folder.c_str(), &startup, &info) != 0;
  };
  // Wine, on a machine short of time, now and then fails to start the new
  // process's loader and says only ERROR_INTERNAL_ERROR; the same start a
  // moment later goes through. Nothing else is tried again.
  bool started = start();
  for (int attempt = 1; !started && ::GetLastError() == ERROR_INTERNAL_ERROR && attempt < 5; ++attempt) {
    ::Sleep(static_cast<DWORD>(100 * attempt));
    started = start();
  }
  if (!started) {
    startFailure_ = "CreateProcessW failed with error " + std::to_string(::GetLastError());
    return;
  }
  process_ = win32::UniqueHandle(info.hProcess);
  const win32::UniqueHandle thread(info.hThread);
  pid_ = info.dwProcessId;
  // Only the child holds the write ends now (they go with this scope), so
  // the reads end when it does.
  outReader_ = std::thread([this] { Read(outRead_.Get(), true); });
  errReader_ = std::thread([this] { Read(errRead_.Get(), false); });
}

void ChildProcess::Impl::Read(HANDLE pipe, bool out) {
  char chunk[65536];
  DWORD got = 0;
  // Only a failed read (the pipe broken) ends the stream: a read of no
  // bytes is a write of none, and more may follow it.
  while (::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr)) {
    if (got == 0) continue;
    const MutexLock lock(mutex_);
    StreamOf(out).Text.append(chunk, got);
    changed_.SignalAll();
  }
  const MutexLock lock(mutex_);
  StreamOf(out).Ended = true;
  changed_.SignalAll();
}

bool ChildProcess::Impl::WaitForOutput(const std::string& text, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  const MutexLock lock(mutex_);
  while (out_.Text.find(text) == std::string::npos) {
    if (out_.Ended && err_.Ended) return false;
    if (!changed_.WaitUntil(deadline)) return out_.Text.find(text) != std::string::npos;
  }
  return true;
}

ChildProcess::Outcome ChildProcess::Impl::Wait(std::chrono::milliseconds guard) {
  Outcome result;
  if (!process_) {
    result.Err = startFailure_;
    return result;
  }
  const auto wait = static_cast<DWORD>(guard.count());
  if (::WaitForSingleObject(process_.Get(), wait) != WAIT_OBJECT_0) {
    result.HangGuard = true;
    ::TerminateProcess(process_.Get(), 1);
    ::WaitForSingleObject(process_.Get(), INFINITE);
  }
  waited_ = true;
  JoinReaders();
  DWORD code = 0;
  if (!result.HangGuard && ::GetExitCodeProcess(process_.Get(), &code)) {
    result.Exited = true;
    result.ExitCode = static_cast<int>(code);
  }
  const MutexLock lock(mutex_);
  result.Out = std::move(out_.Text);
  result.Err = std::move(err_.Text);
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                           const std::vector<int>&, const std::string& directory)
    : impl_(std::make_unique<Impl>(args, environment, directory)) {}
ChildProcess::~ChildProcess() = default;
int ChildProcess::Pid() const noexcept { return impl_->Pid(); }
bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds guard) {
  return impl_->WaitForOutput(text, guard);
}
ChildProcess::Outcome ChildProcess::Wait(std::chrono::milliseconds guard) { return impl_->Wait(guard); }

}  // namespace testing_support
