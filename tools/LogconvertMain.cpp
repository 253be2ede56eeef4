// logconvert: turns a Raw log file into the text log the logger would have
// written live for the same buffers, or checks a log file of any form.

#include "LogconvertMain.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "CheckResult.h"
#include "LogconvertOptions.h"
#include "ToolError.h"
#include "platform/FileError.h"

namespace logconvert {
namespace {

constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDamaged = 3;

int Report(const char* message, int status) {
  platform::WriteStandardError("logconvert: " + std::string(message) + "\n");
  return status;
}

// Help and version go to standard output; a full disk or closed pipe there
// must not pass for success.
int Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    return Report("error writing standard output", kExitFileError);
  }
  return 0;
}

// The report on standard output; the status says whether it is sound.
int Check(const Options& options, platform::Env& env) {
  const CheckResult result = CheckRecording(options.Input, env);
  const std::string report = options.Json ? CheckReportJson(result) : CheckReportText(result);
  platform::WriteStandardOutput({reinterpret_cast<const std::uint8_t*>(report.data()), report.size()});
  return result.Sound() ? 0 : kExitDamaged;
}

// The words before a cut-off word or a zero tail are converted and
// written; the status says the recording is not whole, as --check's would.
int Finished(const Options& options, const Converted& converted) {
  const recording::LeftAtEnd& left = converted.Left;
  const std::uint64_t bytes = left.PartialBytes + left.ZeroTailBytes;
  if (bytes == 0) return converted.Lossy ? kExitDamaged : 0;
  std::string what = bytes == 1 ? "the last byte, " : "the last " + std::to_string(bytes) + " bytes, ";
  if (left.ZeroTailBytes > 0) {
    const std::uint64_t words = left.ZeroTailBytes / 4;
    what += std::to_string(words) + (words == 1 ? " zero word" : " zero words") +
            " at the end (what a power cut can leave)";
    if (left.PartialBytes > 0) what += " and part of a word cut off after them";
  } else {
    what += "part of a word cut off at the end";
  }
  what += bytes == 1 ? ", was left out" : ", were left out";
  return Report((Quoted(options.Input) + ": " + what).c_str(), kExitDamaged);
}

}  // namespace

int Main(std::span<const std::string_view> args, platform::Env& env) {
  try {
    const Options options = ParseOptions(args);
    switch (options.What) {
      case Options::Action::Help: return Print(UsageText());
      case Options::Action::Version: return Print("logconvert " LOGCONVERT_VERSION "\n");
      case Options::Action::Check: return Check(options, env);
      case Options::Action::Convert: break;
    }
    return Finished(options, Run(options, env));
  } catch (const UsageError& e) {
    return Report(e.what(), kExitUsage);
  } catch (const NothingToExport& e) {
    return Report(e.what(), kExitDamaged);
  } catch (const platform::FileError& e) {
    // Reading, writing or putting a file in place, in the platform's words;
    // a taken name is the one the tool has advice for.
    if (e.Failure() == platform::FileFailure::NameTaken) {
      return Report((std::string(e.what()) + "; use --force to replace it").c_str(), kExitFileError);
    }
    return Report(e.what(), kExitFileError);
  } catch (const std::bad_alloc&) {
    return Report("out of memory", kExitFileError);
  } catch (const std::exception& e) {
    // RunError: names the file and the reason.
    return Report(e.what(), kExitFileError);
  }
}

}  // namespace logconvert
