#include "logging/OpenLogFile.h"

#include <span>

#include "format/LogFormat.h"
#include "platform/Env.h"
#include "platform/FileError.h"

namespace logging {
namespace {

// Each copy number is tried once; past this many runs in one second with
// the same settings something else is wrong.
constexpr unsigned kMaxCopies = 9999;

void PutDigits(std::string& out, unsigned value, int width) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || n < width);
  while (n > 0) out += digits[--n];
}

unsigned Field(int value) { return value < 0 ? 0u : static_cast<unsigned>(value); }

}  // namespace

std::string LogFileName(const platform::LocalTime& time, std::string_view suffix,
                        std::uint8_t logFormat, unsigned copy) {
  std::string name;
  name.reserve(32 + suffix.size());
  PutDigits(name, Field(time.Year), 4);
  PutDigits(name, Field(time.Month), 2);
  PutDigits(name, Field(time.Day), 2);
  name += '_';
  PutDigits(name, Field(time.Hour), 2);
  PutDigits(name, Field(time.Minute), 2);
  PutDigits(name, Field(time.Second), 2);
  name += ' ';
  name += suffix;
  if (copy > 1) {
    name += " (";
    PutDigits(name, copy, 1);
    name += ')';
  }
  name += format::ExtensionText(logFormat);
  return name;
}

void OpenLogFile(std::unique_ptr<platform::WritableFile>& logFil, std::string_view suffix, std::uint8_t logFormat,
                 const platform::LocalTime& time, platform::Env& env) {
  logFil.reset();
  if (logFormat == format::lfNone) return;
  for (unsigned copy = 1; copy <= kMaxCopies && !logFil; ++copy) {
    logFil = env.CreateNew(LogFileName(time, suffix, logFormat, copy));
  }
  if (!logFil) {
    const std::string path = platform::FullPath(LogFileName(time, suffix, logFormat));
    throw platform::FileError(platform::FileExistsCode(), "Cannot create file \"" + path +
                                          "\". Every numbered copy of this name is taken");
  }
  const std::string_view header = format::HeaderLine(logFormat);
  if (!header.empty()) {
    logFil->Append(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()));
  }
}

}  // namespace logging
