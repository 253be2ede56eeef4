#pragma once

#include <string>

namespace testing_support {

// The system's own words for a missing file, as its error text puts them:
// the part of a program's message that differs between systems.
std::string NoSuchFileReason();

}  // namespace testing_support
