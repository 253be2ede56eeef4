#include <windows.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/win32/WideText.h"
#include "support/ProgramRun.h"
#include "support/SystemWording.h"

namespace testing_support {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { Reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
  }
  HANDLE Get() const { return handle_; }
  void Reset() {
    if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
  }

 private:
  HANDLE handle_;
};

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

// A pipe whose write end the child inherits; the read end stays here.
void MakePipe(Handle& read, Handle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) std::abort();
  read = Handle(r);
  write = Handle(w);
  ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
}

void ReadToEnd(HANDLE pipe, std::string& into) {
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) into.append(chunk, got);
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& args, const std::string& directory,
                          std::chrono::milliseconds guard) {
  std::wstring commandLine;
  for (const std::string& arg : args) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += Quoted(platform::win32::Widen(arg));
  }
  Handle outRead, outWrite, errRead, errWrite;
  MakePipe(outRead, outWrite);
  MakePipe(errRead, errWrite);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const Handle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.Get();
  startup.hStdOutput = outWrite.Get();
  startup.hStdError = errWrite.Get();
  PROCESS_INFORMATION info{};
  const std::wstring folder = platform::win32::Widen(directory);
  // No application name: the first word of the command line is looked for
  // beside this program first, then in the current folder and PATH.
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    ProgramOutcome failed;
    failed.Err = "CreateProcessW failed with error " + std::to_string(::GetLastError());
    return failed;
  }
  const Handle process(info.hProcess);
  const Handle thread(info.hThread);
  // Only the child holds the write ends now, so the reads end when it does.
  outWrite.Reset();
  errWrite.Reset();

  ProgramOutcome outcome;
  std::thread outReader([&] { ReadToEnd(outRead.Get(), outcome.Out); });
  std::thread errReader([&] { ReadToEnd(errRead.Get(), outcome.Err); });
  const auto wait = static_cast<DWORD>(guard.count());
  if (::WaitForSingleObject(process.Get(), wait) != WAIT_OBJECT_0) {
    outcome.HangGuard = true;
    ::TerminateProcess(process.Get(), 1);
    ::WaitForSingleObject(process.Get(), INFINITE);
  }
  outReader.join();
  errReader.join();
  DWORD code = 0;
  if (!outcome.HangGuard && ::GetExitCodeProcess(process.Get(), &code)) outcome.ExitCode = static_cast<int>(code);
  return outcome;
}

std::string NoSuchFileReason() { return platform::win32::Reason(ERROR_FILE_NOT_FOUND); }

}  // namespace testing_support
