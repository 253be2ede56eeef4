#pragma once

#include <string>
#include <vector>

#include "sim/SimControl.h"

namespace testing_support {

// The boards the simulated library reports, and the entries a window's
// board list must show for them, in order; `selected` is the index selected
// afterwards (-1: none).
struct BoardListCase {
  const char* name;
  std::vector<sim::BoardInfo> boards;
  std::vector<std::string> entries;  // UTF-8
  int selected;
};

// The cases every window shows alike. Each window's tests add the case of
// names beyond ASCII, whose encoding is the window's system's.
inline std::vector<BoardListCase> CommonBoardListCases() {
  return {
      {"NoBoards", {}, {}, -1},
      {"OneBoard", {{"ABC", 0x1A, 0}}, {"[0] ABC - DeviceID: 001A"}, 0},
      {"ThreeBoards",
       {{"First", 0x12345, 0}, {"Second", 0, 0}, {"", 0xFFFF, 0}},
       {"[0] First - DeviceID: 12345", "[1] Second - DeviceID: 0000", "[2]  - DeviceID: FFFF"},
       0},
      // A "%" in a name stays as it is.
      {"NameQueryFails",
       {{"A", 1, 0}, {"B", 2, 0}, {"C %1%3", 3, 0}, {"D", 0x1608, 5}, {"E", 0xBEEF, 0xFFFFFFFF}},
       {"[0] A - DeviceID: 0001", "[1] B - DeviceID: 0002", "[2] C %1%3 - DeviceID: 0003",
        "[3] <Error 5 from BRD_GetName> - DeviceID: 1608",
        "[4] <Error 4294967295 from BRD_GetName> - DeviceID: BEEF"},
       0},
      // The library reports 300 bytes but the buffer holds 260.
      {"NameLongerThanTheBuffer",
       {{std::string(300, 'n'), 7, 0}},
       {"[0] " + std::string(260, 'n') + " - DeviceID: 0007"},
       0},
  };
}

// The common cases and `own`, for ::testing::ValuesIn.
inline std::vector<BoardListCase> BoardListCasesWith(BoardListCase own) {
  std::vector<BoardListCase> cases = CommonBoardListCases();
  cases.push_back(std::move(own));
  return cases;
}

}  // namespace testing_support
