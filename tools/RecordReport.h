#pragma once

#include <string>

#include "CheckResult.h"

namespace logconvert {

// The run record's part of --check's text report: what it says of the
// run (or that none was found, once), after the file's own facts.
void RecordFactsText(std::string& out, const CheckResult& result);
// The file's words against the record's, among the findings; nothing when
// they agree.
void RecordFindingText(std::string& out, const CheckResult& result);

// The same as the JSON report's "record" object.
std::string RecordJson(const CheckResult& result);

}  // namespace logconvert
