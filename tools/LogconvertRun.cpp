#include "LogconvertMain.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ToolError.h"
#include "ExportRun.h"
#include "Progress.h"
#include "WatchedInput.h"
#include "format/LogFormat.h"
#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "platform/FileError.h"
#include "format/FormOfFile.h"
#include "recording/RawWordReader.h"
#include "recording/RunRecord.h"

namespace logconvert {
namespace {

}  // namespace

void CheckOutputPath(const std::string& path, const platform::FileFacts& input, bool force) {
  const platform::FileFacts output = platform::FactsOf(path);
  if (output.IsSameFile(input)) throw RunError("output " + Quoted(path) + " is the input file");
  if (output.Kind == platform::FileKind::Directory) throw RunError("output " + Quoted(path) + " is a directory");
  // A device or FIFO is written in place, never replaced, so like -o - it
  // needs no --force.
  if (output.Kind == platform::FileKind::Other) return;
  if (!force && platform::NameTaken(path)) {
    throw platform::FailureError(platform::FileFailure::NameTaken, 0, path);
  }
}

namespace {

// Enough of the input's start to hold any header line with its line end.
constexpr std::size_t kHeaderProbeBytes = 128;

constexpr std::string_view kOnlyRaw = ": only a Raw log converts into the text forms";

// A text log converted as if it were Raw would make rows of garbage out of
// its characters: refused by its name's ending, before anything is read.
void RefuseTextName(const std::string& input) {
  const auto named = format::FormFromFileName(platform::FileNamePart(input));
  if (named && *named != format::lfRaw) {
    throw UsageError(Quoted(input) + " is " + format::ALog(*named) + " (by its name)" + std::string(kOnlyRaw));
  }
}

// ... and by its header line, as written or as another program re-saved it.
void RefuseTextContents(const std::string& input, std::span<const std::uint8_t> start) {
  const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
  const format::FormOfFile settled = format::SettleForm(platform::FileNamePart(input), text);
  if (settled.HeldForm) throw UsageError(Quoted(input) + " is " + settled.ConflictText() + std::string(kOnlyRaw));
  if (settled.Form != format::lfRaw) {
    throw UsageError(Quoted(input) + " holds the header of " + format::ALog(settled.Form) + std::string(kOnlyRaw));
  }
}

// The buffers the All Channels rows were cut at: -b's, else the run
// record's, else the board's usual. A -b that the record contradicts is
// taken, and told; a record that cannot be used is told too.
std::size_t BufferSizeFor(const Options& options, platform::Env& env) {
  const recording::RunRecord record = recording::ReadRunRecord(env, options.Input);
  const auto tell = [&](const std::string& what) {
    platform::WriteStandardError("logconvert: " + Quoted(options.Input) + ": " + what + "\n");
  };
  if (!record.Usable) {
    if (record.Found && !options.BufferSize) {
      tell("its run record is set aside (logconvert --check says why); the buffers are taken as " +
           std::to_string(kDefaultBufferSize) + " bytes");
    }
    return options.BufferSize.value_or(kDefaultBufferSize);
  }
  const std::size_t recorded = record.Start->BufferBytes;
  if (options.BufferSize) {
    if (*options.BufferSize != recorded) {
      tell("its run record gives buffers of " + std::to_string(recorded) + " bytes; converting with the " +
           std::to_string(*options.BufferSize) + " that -b gives");
    }
    return *options.BufferSize;
  }
  if (recorded > kMaxBufferSize) {
    throw RunError(Quoted(options.Input) + ": its run record gives buffers of " + std::to_string(recorded) +
                   " bytes, more than any board uses (at most " + std::to_string(kMaxBufferSize) +
                   "): give the size with -b");
  }
  return recorded;
}

}  // namespace

Converted Run(const Options& options, platform::Env& env) {
  RefuseTextName(options.Input);
  WatchedInput in(env, options.Input);
  const platform::FileFacts input = in.Facts();
  // A disk file is converted as far as it reached when opened, and must not
  // change meanwhile (CheckUnchanged); other inputs are read to their end.
  const std::optional<std::uint64_t> limit = in.SizeAtOpen();
  // Looked at before any output exists, so a refusal leaves none.
  std::vector<std::uint8_t> start(kHeaderProbeBytes);
  std::size_t probe = start.size();
  if (limit && *limit < probe) probe = static_cast<std::size_t>(*limit);
  start.resize(recording::ReadFull(in, std::span(start).first(probe)));
  RefuseTextContents(options.Input, start);
  const bool largeInput = limit && *limit >= kProgressMinBytes && platform::StandardErrorIsTerminal();
  if (options.Export) return RunExport(options, env, in, start, limit, largeInput);
  const std::size_t bufferSize = BufferSizeFor(options, env);
  const bool toStdout = options.Output == kStandardStream;
  const bool showProgress = largeInput && !(toStdout && platform::StandardOutputIsTerminal());

  std::unique_ptr<platform::OutputFile> out;
  if (toStdout) {
    if (platform::StandardOutputFacts().IsSameFile(input)) throw RunError("standard output is the input file");
  } else {
    CheckOutputPath(options.Output, input, options.Force);
    out = env.CreateOutput(options.Output, options.Force);
  }
  const auto write = [&](std::span<const std::uint8_t> bytes) {
    if (out) {
      out->Write(bytes);
    } else {
      platform::WriteStandardOutput(bytes);
    }
  };
  // The logger's file, rebuilt: the header line, then every buffer through
  // one FormatState as the buffers arrived while recording, the zero tail
  // left out. A power cut can stop a file in the middle of a word, or leave
  // zero words at its end; the words before are still the recording.
  const std::string_view header = format::HeaderLine(options.Format);
  write({reinterpret_cast<const std::uint8_t*>(header.data()), header.size()});
  logging::FormatState state;
  const auto convert = [&](std::span<const std::uint8_t> words) {
    const std::span<const std::uint8_t> block = logging::FormatBuffer(state, options.Format, words);
    if (!block.empty()) write(block);
  };
  std::vector<std::uint8_t> buffer(bufferSize);
  // What was read ahead first, then the rest; each buffer filled as far as
  // the input reaches.
  recording::RawWordReader words(in, start, limit);
  recording::LeftAtEnd cut;
  {
    Progress progress(limit.value_or(0), showProgress);
    cut = recording::ReadToEnd(words, buffer, convert, [&] { progress.Update(words.WordBytes()); });
  }
  // Before the output takes its name: from a file that changed it is no
  // conversion of any one recording.
  in.CheckUnchanged();
  if (out) out->Commit();
  return Converted{cut};
}

}  // namespace logconvert
