#include "CheckRecording.h"

#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "FileFacts.h"
#include "PathName.h"
#include "ReadFull.h"
#include "ToolError.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "recording/FileNameRate.h"
#include "recording/RecordingTally.h"
#include "TextLineCheck.h"

namespace logconvert {
namespace {

using recording::RecordingForm;

// Read at a time: large enough that the system calls cost nothing beside
// the tally, small enough to stay in the cache. A multiple of 4.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// "a Raw log", "an All Channels log".
std::string ALog(RecordingForm form) {
  return (form == RecordingForm::AllChannels ? "an " : "a ") + std::string(recording::FormName(form)) + " log";
}

platform::File OpenInput(const std::string& name) {
  try {
    return platform::File::OpenRead(name);
  } catch (const platform::FileError& e) {
    if (FactsOf(name).Kind == FileKind::Directory) throw RunError("cannot open " + Quoted(name) + ": Is a directory");
    throw RunError("cannot open " + Quoted(name) + ": " + SystemReason(e.Code()));
  }
}

// The form by name, else by header, and a name that contradicts the header
// refused: read as the form it is not, every line would count as damaged.
void SettleForm(CheckResult& result, std::string_view start) {
  const auto named = recording::FormFromFileName(FileNamePart(result.File));
  const auto held = recording::TextFormFromHeader(start);
  if (!named) {
    result.FormFromName = false;
    result.Form = held.value_or(RecordingForm::Raw);
    return;
  }
  result.Form = *named;
  if (held && *held != *named) {
    throw RunError(Quoted(result.File) + " is named as " + ALog(*named) + " but holds the header of " +
                   ALog(*held));
  }
}

void CheckRaw(platform::File& in, std::vector<std::uint8_t>& piece, std::size_t got, CheckResult& result) {
  recording::RecordingTally tally;
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t whole = got / 4 * 4;
    tally.AddRaw(std::span(piece).first(whole), offset);
    offset += whole;
    if (got < piece.size()) {
      // Only the last piece comes back short: what is left over is a word
      // cut off at the end of the file.
      result.PartialWordBytes = got - whole;
      break;
    }
    got = ReadFull(in, piece);
  }
  result.Bytes = offset + result.PartialWordBytes;
  result.Tally = tally.Facts();
}

void CheckText(platform::File& in, std::vector<std::uint8_t>& piece, std::size_t got, CheckResult& result) {
  recording::RecordingTally tally;
  TextLineCheck lines(result.Form, tally, result.BadLines);
  std::uint64_t total = got;
  std::size_t held = got;  // bytes in `piece`, from its start
  bool skipping = false;   // inside a line too long for the piece
  for (;;) {
    const std::string_view text = AsText(std::span(piece).first(held));
    std::size_t at = 0;
    for (auto newline = text.find('\n'); newline != std::string_view::npos; newline = text.find('\n', at)) {
      if (skipping) {
        skipping = false;
      } else {
        lines.Line(text.substr(at, newline - at));
      }
      at = newline + 1;
    }
    const bool atEnd = got == 0 || held < piece.size();
    if (at == 0 && held == piece.size()) {
      // No line end in a whole piece: no log line is anywhere near as long.
      if (!skipping) lines.Damaged("the line is far longer than any log line");
      skipping = true;
      at = held;
    }
    std::memmove(piece.data(), piece.data() + at, held - at);
    held -= at;
    if (atEnd) break;
    got = ReadFull(in, std::span(piece).subspan(held));
    total += got;
    held += got;
  }
  if (total == 0) {
    lines.Damaged("the file is empty: the header line is missing");
  } else if (held > 0 && !skipping) {
    lines.Damaged("the last line stops before its line end");
  }
  result.Bytes = total;
  result.Tally = tally.Facts();
}

}  // namespace

CheckResult CheckRecording(const std::string& input) {
  platform::File in = OpenInput(input);
  CheckResult result;
  result.File = input;
  result.Rate = recording::RateFromFileName(FileNamePart(input));
  std::vector<std::uint8_t> piece(kPieceBytes);
  const std::size_t got = ReadFull(in, piece);
  SettleForm(result, AsText(std::span(piece).first(got)));
  if (result.IsText()) {
    CheckText(in, piece, got, result);
  } else {
    CheckRaw(in, piece, got, result);
  }
  return result;
}

}  // namespace logconvert
