#pragma once

// Rates as an operator types them into the window, with the decimal
// separator of the user's locale, and the rate as the log file's name then
// writes it (platform::DoubleToText: general format, 15 digits at most).
// One table for every test of the name: what each build writes, and what
// the readers take back from it.
namespace testing_support {

struct TypedRate {
  const char* Typed;
  char Separator;  // the user's decimal separator
  const char* InName;
};

inline constexpr TypedRate kTypedRates[] = {
    {"100000", '.', "100000"},
    {"100000.1", '.', "100000.1"},
    {"100000,1", ',', "100000,1"},
    {"0.1", '.', "0.1"},
    {"2,5", ',', "2,5"},
    {" 4 ", '.', "4"},
    {"1e6", '.', "1000000"},
    {"1E-3", '.', "0.001"},
    {"0.0001", '.', "0.0001"},
    {"1.5e-7", '.', "1.5E-7"},
    {"1e-7", '.', "1E-7"},
    {"0,0000001", ',', "1E-7"},
    {"123456.789", '.', "123456.789"},
    {"123456789012345", '.', "123456789012345"},
    {"3e15", '.', "3E15"},
    {"3000000000000000", '.', "3E15"},
    {"1e20", '.', "1E20"},
    // Past 15 digits the name rounds: the same way everywhere.
    {"0.30000000000000004", '.', "0.3"},
    {"0,3333333333333333", ',', "0,333333333333333"},
    {"123456.78901234567", '.', "123456.789012346"},
    // A subnormal double holds fewer digits: 15 of them show it.
    {"2.5E-310", '.', "2.50000000000002E-310"},
};

}  // namespace testing_support
