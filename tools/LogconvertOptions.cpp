/*
 * Turns the command line into one checked Options value and holds the help text. ParseOptions
 * walks the arguments once, splitting options from operands and sending format and size values
 * through small parsers that throw UsageError on bad input. Rules that span several options are
 * tested only after the walk, so the order of options on the line does not matter to them. Last,
 * the output name is derived from the input when a conversion was given none.
 */
#include "LogconvertOptions.h"

#include <optional>
#include <string>
#include <vector>

#include "ToolError.h"
#include "format/LogFormat.h"

namespace logconvert {
namespace {

constexpr std::string_view kSeeHelp = "; see 'logconvert --help'";

// Lower case, with '_' and ' ' read as '-', so "Clear All" and "clear_all" match too.
std::string FormatKey(std::string_view text) {
  // Other characters pass through unchanged, so "Clear All" gives "clear-all", while "clear  all"
  // with two spaces gives "clear--all" and matches nothing.
  std::string key;
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if (c == '_' || c == ' ') {
      key += '-';
    } else {
      key += c;
    }
  }
  return key;
}

// "single", "all", "clear", their long names or codes 2-4, any case.
// Throws UsageError for anything else, the Raw format included.
std::uint8_t ParseFormat(std::string_view text) {
  const std::string key = FormatKey(text);
  if (key == "single" || key == "single-sample" || key == "2") return format::lfSingleSample;
  if (key == "all" || key == "all-channels" || key == "3") return format::lfAllChannels;
  if (key == "clear" || key == "clear-all" || key == "4") return format::lfClearAll;
  // The export names are listed here too, because ParseOptions tries ParseExport first and comes
  // here only when that finds nothing.
  throw UsageError("unknown format \"" + std::string(text) + "\" (use single, all, clear, hdf5, edf or wav)");
}

// "hdf5" (or "h5"), "edf", "wav", any case.
std::optional<ExportForm> ParseExport(std::string_view text) {
  // An unknown name is no error at this point: the empty result tells ParseOptions to try the text
  // formats.
  const std::string key = FormatKey(text);
  for (const ExportForm form : {ExportForm::Hdf5, ExportForm::Edf, ExportForm::Wav}) {
    if (key == ExportName(form)) return form;
  }
  if (key == "h5") return ExportForm::Hdf5;
  return std::nullopt;
}

// Decimal bytes, a positive multiple of 4 up to kMaxBufferSize. Throws UsageError.
std::size_t ParseBufferSize(std::string_view text) {
  // Builds the exception without throwing it, so the three places that refuse the text share one
  // message.
  const auto invalid = [&] {
    return UsageError("invalid buffer size \"" + std::string(text) +
                      "\": expected a positive multiple of 4 bytes");
  };
  if (text.empty()) throw invalid();
  std::size_t bytes = 0;
  for (const char c : text) {
    // Signs, spaces and suffixes are refused along with letters: "+4096" and "4k" both fail, while
    // leading zeros are accepted.
    if (c < '0' || c > '9') throw invalid();
    bytes = bytes * 10 + static_cast<std::size_t>(c - '0');
    // Tested after every digit, so the value multiplied by ten next time is never above the limit,
    // and a very long number stops here instead of wrapping round.
    if (bytes > kMaxBufferSize) {
      throw UsageError("buffer size " + std::string(text) + " is too large (at most " +
                       std::to_string(kMaxBufferSize) + " bytes)");
    }
  }
  // Zero is a multiple of 4, so it needs its own test. 30720 passes as 4 times 7680; 30722 leaves
  // 2 and is refused.
  if (bytes == 0 || bytes % 4 != 0) throw invalid();
  return bytes;
}

// "<name> Raw.bin" becomes "<name>" + the format's extension text; any other
// name gets the extension text appended.
std::string DerivedOutputName(std::string_view input, std::string_view ending) {
  const std::string_view raw = format::ExtensionText(format::lfRaw);
  // The match is exact, case included. With the ending " Single.csv", "run1 Raw.bin" becomes "run1
  // Single.csv", but "run1.bin" becomes "run1.bin Single.csv", which keeps the input's full name
  // visible.
  if (input.ends_with(raw)) input.remove_suffix(raw.size());
  return std::string(input) + std::string(ending);
}

}  // namespace

// Later options override earlier ones of the same kind. Help and version return as soon as they
// are met, so arguments after them are not looked at, while a mistake before them still throws.
Options ParseOptions(std::span<const std::string_view> args) {
  Options options;
  bool haveFormat = false;
  bool haveConversionOption = false;  // -b, -o or --force
  bool optionsDone = false;
  std::vector<std::string_view> operands;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty argument count as operands. After "--" everything does, which lets
    // an input whose name begins with '-' be given.
    if (optionsDone || arg.size() < 2 || arg.front() != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    // "--name=value" and "-xVALUE" carry their value in the same argument.
    std::string_view name = arg;
    // Optional rather than an empty view, so that "--output=" (a value that is empty) can be told
    // from "--output" (a value still to come).
    std::optional<std::string_view> attached;
    if (arg.starts_with("--")) {
      // Split at the first '=' only: "--output=a=b.csv" gives the value "a=b.csv".
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        attached = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2) {
      // "-b4096" gives "-b" and "4096". Short flags therefore cannot be bundled: "-hV" reads as -h
      // with the value "V", which noValue refuses.
      name = arg.substr(0, 2);
      attached = arg.substr(2);
    }
    const std::string nameText(name);
    // Call it once per option: without an attached value it moves `i` on, so that the loop skips
    // the argument it took. That argument is taken whatever it looks like, which is how "-o -"
    // works, and also why "-o --force" names a file "--force".
    const auto value = [&]() -> std::string_view {
      if (attached) return *attached;
      if (i + 1 >= args.size()) throw UsageError("option " + nameText + " needs a value");
      return args[++i];
    };
    const auto noValue = [&] {
      if (attached) throw UsageError("option " + nameText + " takes no value");
    };

    if (name == "-h" || name == "--help") {
      noValue();
      options.What = Options::Action::Help;
      return options;
    }
    if (name == "-V" || name == "--version") {
      noValue();
      options.What = Options::Action::Version;
      return options;
    }
    if (name == "--check") {
      noValue();
      options.What = Options::Action::Check;
    } else if (name == "--json") {
      noValue();
      options.Json = true;
    } else if (name == "-f" || name == "--format") {
      const std::string_view form = value();
      // Assigned even when empty, so the last -f wins: "-f hdf5 -f single" clears the export
      // again. Wherever Export is set it goes before Format.
      options.Export = ParseExport(form);
      if (!options.Export) options.Format = ParseFormat(form);
      haveFormat = true;
    } else if (name == "-b" || name == "--buffer-size") {
      options.BufferSize = ParseBufferSize(value());
      haveConversionOption = true;
    } else if (name == "-o" || name == "--output") {
      options.Output = std::string(value());
      // An empty Output later means "derive the name", so an explicitly empty one has to be
      // refused here.
      if (options.Output.empty()) throw UsageError("option " + nameText + " needs a file name");
      haveConversionOption = true;
    } else if (name == "--compress") {
      noValue();
      options.Compress = true;
      haveConversionOption = true;
    } else if (name == "--force") {
      noValue();
      options.Force = true;
      haveConversionOption = true;
    } else {
      throw UsageError("unknown option " + nameText + std::string(kSeeHelp));
    }
  }

  if (operands.empty()) throw UsageError("missing input file" + std::string(kSeeHelp));
  if (operands.size() > 1) {
    throw UsageError("too many arguments: expected one input file" + std::string(kSeeHelp));
  }
  // "-" means a standard stream only as the output; as the input it would otherwise be taken for a
  // file name.
  if (operands.front() == kStandardStream) {
    throw UsageError("reading standard input is not supported; name the input file");
  }
  // The chain runs from the action to its details: a check needs no format, and only a conversion
  // reaches the tests for a missing one.
  if (options.What == Options::Action::Check) {
    if (haveFormat || haveConversionOption) {
      throw UsageError("--check writes no file: it takes none of -f, -b, -o, --force and --compress");
    }
  } else if (options.Json) {
    throw UsageError("--json goes with --check");
  } else if (!haveFormat) {
    // An empty Export differs from Hdf5 as well, so --compress is refused with the text formats
    // just as with edf and wav.
    throw UsageError("missing --format (single, all, clear, hdf5, edf or wav)");
  } else if (options.Compress && options.Export != ExportForm::Hdf5) {
    throw UsageError("--compress goes with -f hdf5");
  }
  // Copied into a string, so the result does not depend on the caller's argument views.
  options.Input = std::string(operands.front());
  // A check leaves Output empty, as it writes no file.
  if (options.What == Options::Action::Convert && options.Output.empty()) {
    options.Output = DerivedOutputName(
        options.Input, options.Export ? ExportEnding(*options.Export) : format::ExtensionText(options.Format));
  }
  return options;
}

// Main prints this for --help alone; usage errors only point to it. Nothing in the text is
// computed, so a change to the format names, the file endings, the option rules or the exit
// statuses has to be repeated here by hand. It is a raw string literal: its line breaks and spaces
// are printed as they stand.
std::string_view UsageText() {
  return R"(Usage: logconvert -f FORMAT [-b BYTES] [-o FILE] [--force] [--compress] INPUT
       logconvert --check [--json] FILE
Converts a Raw log file (the board's buffers of little-endian 32-bit words,
one after another) into a text log, byte for byte as the logger would have
written it while recording, or exports it for analysis tools (HDF5, EDF+,
WAV, in scans of every channel, calibrated and timed, every loss marked or
counted); or checks a log file of any of the four forms.
A text log, by its name or its header line, is refused for conversion.

  -f, --format FORMAT      single (single-sample, 2), all (all-channels, 3)
                           or clear (clear-all, 4); or an export: hdf5,
                           edf or wav (to a disk file only, whose header is
                           written once the scans are counted); required
  -b, --buffer-size BYTES  size of the buffers the file was recorded with,
                           a positive multiple of 4 (default: the run
                           record's beside INPUT, else 30720); the All
                           Channels rows and thus the output depend on it
  -o, --output FILE        where to write; '-' for standard output. Default:
                           INPUT with " Raw.bin" replaced by the format's
                           ending (" Single.csv", " All.csv", " Clear All.txt",
                           ".h5", ".edf", ".wav"), or that ending appended
      --force              replace an existing output file (a symbolic
                           link's target; the link stays)
      --compress           with -f hdf5: shuffle and deflate the counts
      --check              report on FILE instead: words, scans, duration,
                           per channel count, min, max, mean and RMS, invalid
                           words, breaks in the channel sequence, lines that
                           do not parse and lines re-saved by another
                           program (text forms), a cut-off last word, zeros
                           at the end (what a power cut can leave); with the
                           run record beside FILE, the run's settings, start,
                           end and measured rate, and the words against
                           those the run wrote
      --json               with --check: the report as one JSON object
  -h, --help               show this help and exit
  -V, --version            show the version and exit

The output appears under its name only once complete. An existing output
that is not a regular file (a device, a FIFO) is written in place, without
--force. A word cut off at the end of INPUT, and zero words at its end
(what a power cut can leave), are left out, with a message.
Exit status: 0 done (--check: the file is sound), 1 a file could not be
read or written, or INPUT changed while it was read, 2 wrong arguments (a text log to convert among them),
3 --check found damage or nothing recorded, or a word cut off or zero
words at the end were left out, or an export found nothing to export or
cells it could not mark as missing (WAV).
)";
}

}  // namespace logconvert
