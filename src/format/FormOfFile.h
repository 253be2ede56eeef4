#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format/FormFromNameAndHeader.h"

namespace format {

// The form a recording is read as, and where it was taken from.
struct FormOfFile {
  std::uint8_t Form = lfRaw;
  // False when the name has none of the four endings: then the header line
  // decides, and a file without one is read as Raw.
  bool FromName = true;
  // The form of the header line, as written or as another program re-saved
  // it, when the name claims another: read as the form it is not, every
  // line would count as damaged, so a reader refuses it (ConflictText).
  std::optional<std::uint8_t> HeldForm;

  // For the operator, after "It is " or the file's name and " is ":
  // "named as a Raw log (its name ends in " Raw.bin") but holds the header
  // of a Clear All log". Empty when there is no conflict.
  std::string ConflictText() const;
};

// The rule every reader of recordings goes by: the form by the name's
// ending, else by the header line that `start` (the file's first bytes)
// begins with, as written or re-saved, else Raw.
FormOfFile SettleForm(std::string_view fileName, std::string_view start);

// "a Raw log", "an All Channels log".
std::string ALog(std::uint8_t form);

// The four endings, each in quotes with its leading space, for a message
// about a name that has none: "\" Raw.bin\", \" Single Sample.csv\", ...".
std::string QuotedEndings();

}  // namespace format
