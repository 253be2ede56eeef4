#pragma once

// The library is built with hidden visibility; what tests and benchmarks
// may call is marked with SIM_API.
#define SIM_API __attribute__((visibility("default")))
