/*
 * Passes the command line to Main as views into argv.
 */
#include <string_view>
#include <vector>

#include "LogconvertMain.h"

int main(int argc, char** argv) {
  // Skips the program name; with argc 0 the range is empty.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return logconvert::Main(args);
}
