#pragma once

#include <string>

#include "CheckResult.h"

namespace logconvert {

// The report of --check for people: one fact a line, the first places of
// every kind of damage, and a last line that says whether it is sound.
std::string CheckReportText(const CheckResult& result);

// The same facts as one JSON object on one line, for scripts.
std::string CheckReportJson(const CheckResult& result);

}  // namespace logconvert
