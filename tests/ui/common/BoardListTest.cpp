#include "ui/common/BoardList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeView.h"
#include "sim/SimControl.h"

namespace {

class BoardListTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }
};

// The boards the simulated library reports and the board list a window
// shows for them. Each window decodes the entries' 8-bit text itself and
// its tests hold a case of that.
TEST_F(BoardListTest, ListsEveryBoardAndSelectsTheFirst) {
  const struct {
    const char* name;
    std::vector<sim::BoardInfo> boards;
    std::vector<std::string> entries;
    std::int32_t selected;  // -1: none
  } cases[] = {
      {"no boards", {}, {}, -1},
      {"one board", {{"ABC", 0x1A, 0}}, {"[0] ABC - DeviceID: 001A"}, 0},
      {"three boards",
       {{"First", 0x12345, 0}, {"Second", 0, 0}, {"", 0xFFFF, 0}},
       {"[0] First - DeviceID: 12345", "[1] Second - DeviceID: 0000", "[2]  - DeviceID: FFFF"},
       0},
      // A board whose name cannot be read keeps its place; a "%" in a name
      // stays as it is.
      {"name query fails",
       {{"A", 1, 0}, {"B", 2, 0}, {"C %1%3", 3, 0}, {"D", 0x1608, 5}, {"E", 0xBEEF, 0xFFFFFFFF}},
       {"[0] A - DeviceID: 0001", "[1] B - DeviceID: 0002", "[2] C %1%3 - DeviceID: 0003",
        "[3] <Error 5 from BRD_GetName> - DeviceID: 1608",
        "[4] <Error 4294967295 from BRD_GetName> - DeviceID: BEEF"},
       0},
      // The library reports 300 bytes but the buffer holds 260.
      {"name longer than the buffer",
       {{std::string(300, 'n'), 7, 0}},
       {"[0] " + std::string(260, 'n') + " - DeviceID: 0007"},
       0},
      // A name's bytes reach the window as the library gave them, in the
      // system's 8-bit encoding: Windows-1252 and UTF-8 here.
      {"names beyond ASCII",
       {{"Caf\xE9", 0xCAFE, 0}, {"Me\xC3\x9F" "karte \xE2\x80\x94 \xCE\xB1\xCE\xB2", 0x1608, 0}},
       {"[0] Caf\xE9 - DeviceID: CAFE", "[1] Me\xC3\x9F" "karte \xE2\x80\x94 \xCE\xB1\xCE\xB2 - DeviceID: 1608"},
       0},
  };
  for (const auto& c : cases) {
    sim::SetBoards(c.boards);
    testing_support::FakeView view;
    // What the list held before is gone.
    view.Boards = {"stale"};
    view.SelectedBoard = 0;
    ui::FillBoardList(view);
    EXPECT_EQ(view.Boards, c.entries) << c.name;
    EXPECT_EQ(view.SelectedBoard, c.selected) << c.name;
  }
}

}  // namespace
