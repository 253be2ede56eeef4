#pragma once

// The library is built with hidden visibility; what tests and benchmarks
// may call is marked with SIM_API: exported by the library (SIM_BUILDING),
// imported by its callers on Windows.
#if defined(_WIN32)
#if defined(SIM_BUILDING)
#define SIM_API __declspec(dllexport)
#else
#define SIM_API __declspec(dllimport)
#endif
#else
#define SIM_API __attribute__((visibility("default")))
#endif
